// Moving animations through the Null device's recorded draws: reading, placing, drawing
// with size, offset, scale and angle, children riding on the parent's path, the random draws
// of a clone in order, and the effect pass gated by the render-extra colours.
#include "engine/animation/bewegteanimation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/animation/animationmanager.h"
#include "engine/animation/pendingsteps.h"
#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/services/renderextralookup.h"
#include "platform/random.h"
#include "platform/text.h"
#include "support/draws.h"
#include "support/null_engine.h"
#include "support/png.h"
#include "support/temp_dir.h"

namespace {

// The definitions the fixture loads: frame sheets cut from frames.png, a linear path and a random
// one, and moving animations for a fixed place, for a child on a path, for a parent with children,
// for a choice of two animations, and for a RECT with an unknown path.
const char16_t* const kDefinitions =
    u"<>\n \t<\\>\n<ANI>"
    // Two 32 x 32 frames side by side, and a frame of no width.
    u"<ANIMATION_FRAMES> <NAME> \"Zwei\" <\\NAME> <ANIMATIONFILE> <SEARCHPATH> \"anim\" <\\SEARCHPATH>"
    u"  <TEXTUR_FILE> \"frames.png\" <\\TEXTUR_FILE> <FIRST_FRAME> \"0\" \"0\" \"32\" \"32\" <\\FIRST_FRAME>"
    u"  <ANZAHL> \"2\" \"1\" <\\ANZAHL> <\\ANIMATIONFILE> <\\ANIMATION_FRAMES>"
    u"<ANIMATION_FRAMES> <NAME> \"Strich\" <\\NAME> <FRAME> \"anim\" <TEXTUR_FILE> \"frames.png\" "
    u"<\\TEXTUR_FILE>"
    u"  <TEX_RECT> \"5\" \"0\" \"5\" \"32\" <\\TEX_RECT> <\\FRAME> <\\ANIMATION_FRAMES>"
    u"<ANIMATION> <NAME> \"Flug\" <\\NAME> <ANIMATION_FRAME_NAME> \"Zwei\" <\\ANIMATION_FRAME_NAME>"
    u"  <PLAY_TYP> \"FORWARD_BACKWARD\" <\\PLAY_TYP> <\\ANIMATION>"
    u"<ANIMATION> <NAME> \"Strich\" <\\NAME> <ANIMATION_FRAME_NAME> \"Strich\" <\\ANIMATION_FRAME_NAME> "
    u"<\\ANIMATION>"
    u"<PFADANIMATION> <NAME> \"Abwaerts\" <\\NAME> <LINEAR> \"1\" <\\LINEAR> <SPEED> \"100\" <\\SPEED>"
    u"  <CREATE_MANUELL> <POINT> \"0\" \"0\" <\\POINT> <POINT> \"0\" \"100\" <\\POINT> <\\CREATE_MANUELL> "
    u"<\\PFADANIMATION>"
    u"<PFADANIMATION> <NAME> \"Schwarm\" <\\NAME> <CREATE_RANDOM_RAND> <RECT> \"0\" \"0\" \"200\" \"100\" "
    u"<\\RECT>"
    u"  <ANZ_PUNKTE> \"3\" <\\ANZ_PUNKTE> <\\CREATE_RANDOM_RAND> <\\PFADANIMATION>"
    u"<BEWEGTEANIMATION> <NAME> \"Fest\" <\\NAME> <RENDER_EXTRA_ID> \"3\" <\\RENDER_EXTRA_ID>"
    u"  <ANIMATION_SIZE> <ANIMATION> \"Flug\" \"64\" \"32\" <\\ANIMATION> <\\ANIMATION_SIZE>"
    u"  <POSITION> \"100\" \"50\" <\\POSITION> <\\BEWEGTEANIMATION>"
    u"<BEWEGTEANIMATION> <NAME> \"Kind\" <\\NAME> <PFAD> \"Schwarm\" <\\PFAD> <DEFAULT_SIZE> \"16\" \"8\" "
    u"<\\DEFAULT_SIZE>"
    u"  <ANIMATION_SIZE> <ANIMATION> \"Flug\" <\\ANIMATION> <\\ANIMATION_SIZE> <\\BEWEGTEANIMATION>"
    u"<BEWEGTEANIMATION> <NAME> \"Eltern\" <\\NAME> <PFAD> \"Abwaerts\" <\\PFAD>"
    u"  <ANIMATION_SIZE> <ANIMATION> \"Flug\" \"32\" \"32\" <\\ANIMATION> <\\ANIMATION_SIZE>"
    u"  <BEWEGTEANIMATIONEN> \"Kind\" \"Unbekannt\" \"Kind\" <\\BEWEGTEANIMATIONEN>"
    u"  <ROTATE_WITH_DIR> \"1\" <\\ROTATE_WITH_DIR> <ROTATION> \"90\" <\\ROTATION> <\\BEWEGTEANIMATION>"
    u"<BEWEGTEANIMATION> <NAME> \"Wahl\" <\\NAME> <PFAD> \"Schwarm\" <\\PFAD>"
    u"  <ANIMATION_SIZE> <ANIMATION> \"Flug\" \"64\" \"32\" <\\ANIMATION> <ANIMATION> \"Strich\" \"8\" \"4\" "
    u"<\\ANIMATION>"
    u"  <\\ANIMATION_SIZE> <\\BEWEGTEANIMATION>"
    u"<BEWEGTEANIMATION> <NAME> \"Flach\" <\\NAME> <ANIMATION_SIZE> <ANIMATION> \"Strich\" <\\ANIMATION> "
    u"<\\ANIMATION_SIZE>"
    u"  <RECT> \"10.7\" \"20\" \"111\" \"81\" <\\RECT> <PFAD> \"Fehlt\" <\\PFAD> <\\BEWEGTEANIMATION>"
    u"<\\ANI>";

// Every test gets a fresh archive, the Null graphics device with recorded draws, and a manager
// loaded from kDefinitions after the random generator has been seeded.
class BewegteAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each pixel of the 64 x 32 sheet is opaque, with its x coordinate in the low bits.
    ASSERT_TRUE(WriteDataArchive(
        dir.File("a.gob"),
        {{u"anim\\frames.png", MakePng(64, 32, [](int x, int) { return 0xFF000000u | x; })}}));
    archive = DataArchive::Open(dir.File("a.gob"));
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
    device = graphics->GetDevice();
    manager = std::make_unique<AnimationManager>(graphics.get());
    // Seeding before LoadFile makes any random path points drawn while loading repeatable.
    platform::SRand(1);
    auto root = ParseKVText(kDefinitions);
    manager->LoadFile(root.get(), archive.get());
  }

  // The draws of one call inside a sprite batch.
  template <class F>
  const std::vector<platform::DrawRecord>& Draws(F&& draw) {
    // Clearing first leaves only the draws made by this one call in the record.
    device->ClearRecordedDraws();
    graphics->GetSpriteRenderer()->Begin(SpriteRenderer::kAlphaBlend);
    draw();
    graphics->GetSpriteRenderer()->End();
    // The returned reference points at the device's own record, so the next Draws call clears it
    // and overwrites it.
    return device->RecordedDraws();
  }

  TempDir dir;
  std::unique_ptr<DataArchive> archive;
  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  platform::GraphicsDevice* device = nullptr;
  std::unique_ptr<AnimationManager> manager;
};

// Answers one layer key and index with one colour.
class OneColour : public RenderExtraLookup {
 public:
  // Any other layer key answers false; for the matching key it answers true, but sets the colour
  // only for the matching index and otherwise leaves the caller's value untouched.
  OneColour(int32_t key, int32_t index, Argb colour) : m_key(key), m_index(index), m_colour(colour) {}
  bool GetLayerEntry(int32_t layerKey, Argb& colour, int32_t index) const override {
    if (layerKey != m_key) return false;
    if (index == m_index) colour = m_colour;
    return true;
  }

 private:
  int32_t m_key, m_index;
  Argb m_colour;
};

// The middle of a drawn quad is the mean of its four corners, and it holds for any rotation.
Vector2 Centre(const platform::DrawRecord& d) {
  return (d.corners[0] + d.corners[1] + d.corners[2] + d.corners[3]) * 0.25f;
}

}  // namespace

TEST_F(BewegteAnimationTest, ReadsItsKeysAndPlacesItself) {
  const BewegteAnimation* fest = manager->FindBewegteAnimation(u"Fest");
  ASSERT_NE(fest, nullptr);
  EXPECT_EQ(fest->GetRenderExtraId(), 3);
  // Fest takes its size from its ANIMATION_SIZE entry and its place from POSITION.
  EXPECT_EQ(fest->GetSize(), Vector2(64, 32));
  EXPECT_EQ(fest->GetPosition(), Vector2(100, 50));
  EXPECT_EQ(fest->GetPath(), nullptr);
  ASSERT_NE(fest->GetAnimation(), nullptr);
  EXPECT_EQ(fest->GetAnimation()->GetName(), u"Flug");

  // An animation listed without a size takes DEFAULT_SIZE; the area is the path's box.
  const BewegteAnimation* kind = manager->FindBewegteAnimation(u"Kind");
  ASSERT_NE(kind->GetPath(), nullptr);
  EXPECT_EQ(kind->GetAnimationSizes(), (std::vector<Vector2>{{16, 8}}));
  // With a path, the area is the path's bounding box and not a value of its own.
  EXPECT_EQ(kind->GetArea(), kind->GetPath()->GetBounds());

  // Unknown child and path names are left out.
  const BewegteAnimation* eltern = manager->FindBewegteAnimation(u"Eltern");
  // Of "Kind", "Unbekannt" and "Kind", the unknown name is dropped and the repeated one is kept
  // twice.
  EXPECT_EQ(eltern->GetChildren().size(), 2u);
  EXPECT_TRUE(eltern->RotatesWithDirection());
  EXPECT_EQ(eltern->GetRotation(), 90.0);
  const BewegteAnimation* flach = manager->FindBewegteAnimation(u"Flach");
  EXPECT_EQ(flach->GetPath(), nullptr);
  // RECT is truncated; the position is its centre by integer division.
  EXPECT_EQ(flach->GetArea(), (Rect{10, 20, 111, 81}));
  // The RECT 10.7, 20, 111, 81 becomes {10, 20, 111, 81}; its centre is ((10+111)/2, (20+81)/2) =
  // (60, 50) by integer division.
  EXPECT_EQ(flach->GetPosition(), Vector2(60, 50));

  // Placing a clone with a path: fitted into an area, or centred on a point.
  auto clone = manager->CreateBewegteAnimation(u"Kind");
  clone->SetArea({100, 200, 300, 260});
  // SetArea both moves the place to the area's centre, (200, 230), and fits the path into the
  // area.
  EXPECT_EQ(clone->GetPosition(), Vector2(200, 230));
  EXPECT_EQ(clone->GetPath()->GetBounds(), (Rect{100, 200, 300, 260}));
  clone->SetPosition({0, 0});
  // SetPosition keeps the path's 200 x 60 size and centres it on the new place, giving {-100, -30,
  // 100, 30}.
  EXPECT_EQ(clone->GetPath()->GetBounds(), (Rect{-100, -30, 100, 30}));
  EXPECT_EQ(clone->GetArea(), (Rect{-100, -30, 100, 30}));
}

TEST_F(BewegteAnimationTest, DrawsItsFrameAtItsSizeAroundItsPlace) {
  auto fest = manager->CreateBewegteAnimation(u"Fest");
  const platform::Texture* sheet = fest->GetAnimation()->GetCurrentFrame()->texture->texture;
  auto& plain = Draws([&] { fest->Render(); });
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].texture, sheet);
  EXPECT_EQ(plain[0].source, (Rect{0, 0, 32, 32}));
  // The quad is centred on the position: (100, 50) minus half of 64 x 32 gives corner (68, 34),
  // and plus half gives (132, 66).
  EXPECT_EQ(plain[0].corners[0], Vector2(68, 34));
  EXPECT_EQ(plain[0].corners[3], Vector2(132, 66));
  EXPECT_EQ(plain[0].colour, 0xFFFFFFFFu);

  // One frame's time at 25 frames a second shows the second frame; offset and scale apply to
  // the place and the size.
  fest->Update(0.04);
  auto& moved = Draws([&] { fest->RenderTransformed({10, 20}, {2, 2}, 0x80FF0000); });
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].source, (Rect{32, 0, 64, 32}));
  // Scale applies to both place and size: the centre is (100·2+10, 50·2+20) = (210, 120), the size
  // is 128 x 64, so the corners are (146, 88) and (274, 152).
  EXPECT_EQ(moved[0].corners[0], Vector2(146, 88));
  EXPECT_EQ(moved[0].corners[3], Vector2(274, 152));
  EXPECT_EQ(moved[0].colour, 0x80FF0000u);

  // A frame of no width draws nothing (and divides by nothing).
  auto flach = manager->CreateBewegteAnimation(u"Flach");
  ASSERT_NE(flach->GetAnimation()->GetCurrentFrame(), nullptr);
  // Strich's TEX_RECT gives a frame whose texture rectangle has no width, so rendering must
  // produce no draw at all.
  EXPECT_TRUE(Draws([&] { flach->Render(); }).empty());
}

TEST_F(BewegteAnimationTest, TheAngleFollowsTheDirectionOfTravel) {
  struct Case {
    const char16_t* to;  // second point of a path starting at the origin
    const char16_t* keys;
    double angle;
  };
  // A degree-to-radian factor written as a double, used to build the expected sum exactly as the
  // code computes it.
  const double ninety = 90 * 0.01745329238474369;
  // The expected angles show the heading wrapped into 0..2π: straight up gives 3π/2 as a float
  // rather than -π/2. The ROTATION key is added in degrees when ROTATE_WITH_DIR is set, and taken
  // as radians when it is not.
  const Case cases[] = {
      {u"\"0\" \"100\"", u"<ROTATE_WITH_DIR> \"1\" <\\ROTATE_WITH_DIR> <ROTATION> \"90\" <\\ROTATION>",
       double(1.5707964f) + ninety},
      {u"\"0\" \"-100\"", u"<ROTATE_WITH_DIR> \"1\" <\\ROTATE_WITH_DIR>", double(4.712389f)},
      {u"\"100\" \"100\"", u"<ROTATE_WITH_DIR> \"1\" <\\ROTATE_WITH_DIR>", std::atan(1.0)},
      {u"\"-100\" \"0\"", u"<ROTATE_WITH_DIR> \"1\" <\\ROTATE_WITH_DIR> <ROTATION> \"-90\" <\\ROTATION>",
       double(3.1415927f) - ninety},
      {u"\"-100\" \"100\"", u"<ROTATE_WITH_DIR> \"1\" <\\ROTATE_WITH_DIR>",
       std::atan(-1.0) + double(3.1415927f)},
      // Without ROTATE_WITH_DIR the rotation is taken as radians.
      {u"\"0\" \"100\"", u"<ROTATION> \"90\" <\\ROTATION>", 90.0},
  };
  for (const Case& c : cases) {
    auto root =
        ParseKVText(std::u16string(u"<>\n \t<\\>\n<ANI><PFADANIMATION> <NAME> \"P\" <\\NAME> <LINEAR> \"1\" "
                                   u"<\\LINEAR> <CREATE_MANUELL> <POINT> \"0\" \"0\" <\\POINT> <POINT> ") +
                    c.to +
                    u"<\\POINT> <\\CREATE_MANUELL> <\\PFADANIMATION>"
                    u"<BEWEGTEANIMATION> <NAME> \"B\" <\\NAME> <PFAD> \"P\" <\\PFAD> "
                    u"<ANIMATION_SIZE> <ANIMATION> \"Flug\" \"40\" \"20\" <\\ANIMATION> <\\ANIMATION_SIZE> " +
                    c.keys + u"<\\BEWEGTEANIMATION><\\ANI>");
    // Each case loads new P and B definitions into the same manager before making a clone of B.
    manager->LoadFile(root.get(), archive.get());
    auto moving = manager->CreateBewegteAnimation(u"B");
    moving->SetPosition({500, 300});
    // A quarter second moves the walker onto the segment, so the heading is the direction of the
    // segment.
    moving->Update(0.25);
    EXPECT_EQ(moving->GetAngle(), c.angle) << platform::U16ToUtf8(c.keys);
    // The picture turns about its middle, which stays on the path.
    auto& draws = Draws([&] { moving->Render(); });
    ASSERT_EQ(draws.size(), 1u);
    const Vector2 middle = Centre(draws[0]);
    // Rotation must not move the quad's middle away from the path's current point.
    EXPECT_NEAR(middle.x, moving->GetPath()->GetPosition().x, 1e-3f);
    EXPECT_NEAR(middle.y, moving->GetPath()->GetPosition().y, 1e-3f);
  }
}

TEST_F(BewegteAnimationTest, ChildrenRideOnTheParentsPath) {
  auto eltern = manager->CreateBewegteAnimation(u"Eltern");
  ASSERT_EQ(eltern->GetChildren().size(), 2u);
  eltern->SetPosition({500, 300});
  // A zero step places the walker without moving it, so the three steps that follow add up to
  // exactly 0.8 s of travel.
  eltern->Update(0.0);
  for (double step : {0.25, 0.25, 0.3}) {
    eltern->Update(step);
    const Vector2 place = eltern->GetPath()->GetPosition();
    for (const auto& child : eltern->GetChildren()) {
      EXPECT_EQ(child->GetPosition(), place);
      // The child's own path is centred there.
      const Rect box = child->GetPath()->GetBounds();
      EXPECT_NEAR((box.left + box.right) / 2.0, place.x, 1.0);
      EXPECT_NEAR((box.top + box.bottom) / 2.0, place.y, 1.0);
    }
  }
  // The path from (0,0) to (0,100) centred on (500, 300) runs from y = 250 to y = 350; 0.8 s at
  // speed 100 covers 80, which ends at y = 330.
  EXPECT_EQ(eltern->GetPath()->GetPosition(), Vector2(500, 330));

  // The parent first, then its children from the last to the first, each on its own path.
  auto& draws = Draws([&] { eltern->RenderTransformed({0, 0}, {1, 1}, 0xFFFFFFFF); });
  // Three draws: the parent and its two children.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_NEAR(Centre(draws[0]).y, 330.0f, 1e-3f);
  // draws[1] belongs to the second child because children are drawn from the last to the first.
  const Vector2 second = eltern->GetChildren()[1]->GetPath()->GetPosition();
  EXPECT_NEAR(Centre(draws[1]).x, second.x, 1e-3f);
  EXPECT_NEAR(Centre(draws[1]).y, second.y, 1e-3f);
}

TEST_F(BewegteAnimationTest, AClonesDrawsComeInAFixedOrder) {
  struct Case {
    const char16_t* name;
    int copyDraws;  // the copied animation and those of the copied children
    int pathDraws;
  };
  const Case cases[] = {
      {u"Fest", 1, 0},
      {u"Kind", 1, 6},
      {u"Eltern", 3, 0},
      {u"Wahl", 1, 6},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {2u, 40u, 977u}) {
      // The seed is reset before each clone so that the draws can be counted and replayed from a
      // known start.
      platform::SRand(seed);
      auto clone = manager->CreateBewegteAnimation(c.name);
      ASSERT_NE(clone, nullptr);
      // The pick and the picked animation's start frame come last.
      EXPECT_EQ(DrawsSince(seed), c.copyDraws + c.pathDraws + 2) << platform::U16ToUtf8(c.name);
      // Each draw is replayed as a fraction in the same order as the clone consumed it.
      const std::vector<double> r = FractionsAfter(seed, c.copyDraws + c.pathDraws + 2);
      if (c.pathDraws) {
        // The new path lies in the box of the definition's points, y drawn before x.
        const Rect box = manager->FindBewegteAnimation(c.name)->GetPath()->GetBounds();
        const Vector2 first = clone->GetPath()->GetPoints()[0];
        // Each random point takes y from the first fraction and x from the second, scaled into the
        // definition path's box.
        EXPECT_EQ(first.y, float(r[size_t(c.copyDraws)] * (box.bottom - box.top) + box.top));
        EXPECT_EQ(first.x, float(r[size_t(c.copyDraws) + 1] * (box.right - box.left) + box.left));
      }
      const size_t count = clone->GetAnimationNames().size();
      // The pick is floor(fraction·count), held below count; with two names a fraction of 0.7
      // gives index 1.
      const size_t k = std::min(size_t(r[size_t(c.copyDraws + c.pathDraws)] * double(count)), count - 1);
      EXPECT_EQ(clone->GetAnimation()->GetName(), clone->GetAnimationNames()[k]);
      EXPECT_EQ(clone->GetSize(), clone->GetAnimationSizes()[k]);
    }
  }
}

// Everything an update moves, to the bit: the place, the path walker, the frame player and
// the children's.
std::vector<uint64_t> StateOf(const BewegteAnimation& a) {
  std::vector<uint64_t> out;
  // Doubles are compared through their bit patterns, so a difference of one rounding step or in
  // the sign of zero still counts.
  auto add = [&](double v) { out.push_back(std::bit_cast<uint64_t>(v)); };
  add(a.GetPosition().x);
  add(a.GetPosition().y);
  if (const PfadAnimation* path = a.GetPath()) {
    add(path->GetT());
    add(path->GetSegmentLength());
    add(path->GetPosition().x);
    add(path->GetPosition().y);
    add(path->GetDirection().x);
    add(path->GetDirection().y);
    // Flags are stored as 0 or 1 in the same list as the bit patterns.
    out.push_back(path->IsForward());
  }
  if (const Animation* frames = a.GetAnimation()) {
    add(frames->GetPosition());
    add(frames->GetFramesPlayed());
    out.push_back(frames->IsBackward());
  }
  // Children's states are appended in order, so any difference shows up whatever its depth.
  for (const auto& child : a.GetChildren()) {
    const std::vector<uint64_t> c = StateOf(*child);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

TEST_F(BewegteAnimationTest, KeptStepsTakenLaterLeaveEachAnimationWhereFrameByFrameWould) {
  // Two equal sets: the same draws make the same copies.
  auto make = [&] {
    // Reseeding makes the second call build copies equal to the first, random paths and picks
    // included.
    platform::SRand(77);
    PendingSteps::Animations set;
    for (const char16_t* name : {u"Eltern", u"Kind", u"Wahl", u"Fest"})
      set.push_back(manager->CreateBewegteAnimation(name));
    // A null entry at the end checks that both stepping paths pass over empty slots; the
    // comparison loop stops before it.
    set.push_back(nullptr);
    return set;
  };
  PendingSteps::Animations frameByFrame = make(), kept = make();
  // Pauses, steady frames, a negative zero, and frames of varying length: more runs than
  // are kept at once.
  std::vector<double> steps = {0.0, 0.0, -0.0};
  // The 150 varying steps use 0.004 s plus up to 36 tenths of a millisecond, so nearly every step
  // differs from its neighbour.
  for (int i = 0; i < 40; ++i) steps.push_back(0.01);
  for (int i = 0; i < 150; ++i) steps.push_back(0.004 + 0.0001 * (i % 37));
  steps.push_back(0.0);
  for (int i = 0; i < 30; ++i) steps.push_back(1.0 / 60.0);
  PendingSteps pending;
  for (size_t n = 0; n < steps.size(); ++n) {
    // The reference set is updated from its last element to its first each frame.
    for (size_t i = frameByFrame.size(); i-- > 0;)
      if (frameByFrame[i]) frameByFrame[i]->Update(steps[n]);
    // The kept set is not touched here; its steps are only recorded until Apply is called.
    pending.Add(steps[n], kept);
    // Asked for now and then, and at the end.
    if (n == 100 || n + 1 == steps.size()) {
      EXPECT_FALSE(pending.Empty());
      pending.Apply(kept);
      EXPECT_TRUE(pending.Empty());
      // Kept states are compared against frame-by-frame states bit for bit, at step 100 and again
      // at the end.
      for (size_t i = 0; i + 1 < kept.size(); ++i)
        EXPECT_EQ(StateOf(*kept[i]), StateOf(*frameByFrame[i])) << "step " << n << ", animation " << i;
    }
  }
  // The walkers did move on.
  EXPECT_NE(kept[0]->GetPath()->GetPosition(), make()[0]->GetPath()->GetPosition());

  // Without animations nothing is kept.
  PendingSteps none;
  // An empty animation list records no step, so the queue stays empty.
  none.Add(0.01, {});
  EXPECT_TRUE(none.Empty());
}

TEST_F(BewegteAnimationTest, TheEffectPassDrawsOnlyWithAVisibleLayerColour) {
  auto fest = manager->CreateBewegteAnimation(u"Fest");
  struct Case {
    const char* what;
    std::unique_ptr<RenderExtraLookup> lookup;
    bool drawn;
  };
  // Fest's render-extra id is 3, and only key 9 at index 3 with a non-zero alpha counts as
  // visible; an alpha of 1 is enough.
  Case cases[] = {
      {"no colour tables yet", nullptr, false},
      {"another layer key", std::make_unique<OneColour>(4, 3, 0xFFFFFFFF), false},
      {"transparent colour", std::make_unique<OneColour>(9, 3, 0x00FFFFFF), false},
      {"another index", std::make_unique<OneColour>(9, 2, 0xFFFFFFFF), false},
      {"visible colour", std::make_unique<OneColour>(9, 3, 0x01000000), true},
  };
  for (Case& c : cases) {
    // A null lookup stands for colour tables that have not been loaded yet, and no draw is
    // expected.
    manager->SetRenderExtras(c.lookup.get());
    bool drew = false;
    auto& draws = Draws([&] { drew = fest->RenderForEffect({0, 0}, {1, 1}); });
    EXPECT_EQ(drew, c.drawn) << c.what;
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
    if (c.drawn) {
      // The looked-up colour only gates the pass; the draw itself is opaque white.
      EXPECT_EQ(draws[0].colour, 0xFFFFFFFFu);
    }
  }
}

TEST_F(BewegteAnimationTest, MalformedEntriesLoadAndRunWithoutHarm) {
  // Negative or one-point counts, a point with one coordinate, repeated points, zero speed,
  // negative frame counts, sizes and speeds, an empty frame name and too many frames, each in a P
  // or Flug definition.
  const char16_t* const entries[] = {
      u"<PFADANIMATION> <NAME> \"P\" <\\NAME> <CREATE_RANDOM_RAND> <ANZ_PUNKTE> \"-5\" <\\ANZ_PUNKTE> "
      u"<\\CREATE_RANDOM_RAND> <\\PFADANIMATION>",
      u"<PFADANIMATION> <NAME> \"P\" <\\NAME> <CREATE_RANDOM_PERLIN> <ANZ_PUNKTE> \"1\" <\\ANZ_PUNKTE> "
      u"<ANZ_SMOOTH> \"3\" <\\ANZ_SMOOTH> <\\CREATE_RANDOM_PERLIN> <\\PFADANIMATION>",
      u"<PFADANIMATION> <NAME> \"P\" <\\NAME> <CREATE_RANDOM_PERLIN> <ANZ_PUNKTE> \"-2\" <\\ANZ_PUNKTE> "
      u"<\\CREATE_RANDOM_PERLIN> <\\PFADANIMATION>",
      u"<PFADANIMATION> <NAME> \"P\" <\\NAME> <LOOP> \"0\" <\\LOOP> <CREATE_RANDOM_WOLKE> <ANZ_PUNKTE> "
      u"\"-1\" "
      u"<\\ANZ_PUNKTE> <\\CREATE_RANDOM_WOLKE> <\\PFADANIMATION>",
      u"<PFADANIMATION> <NAME> \"P\" <\\NAME> <SPEED> \"0\" <\\SPEED> <CREATE_MANUELL> <POINT> \"1\" "
      u"<\\POINT> "
      u"<POINT> \"4\" \"4\" <\\POINT> <POINT> \"4\" \"4\" <\\POINT> <\\CREATE_MANUELL> <\\PFADANIMATION>",
      u"<ANIMATION> <NAME> \"Flug\" <\\NAME> <ANIMATION_FRAME> <ANIMATIONFILE> <ANZAHL> \"-1\" \"-1\" "
      u"<\\ANZAHL> "
      u"<REIHENFOLGE> \"-3\" <\\REIHENFOLGE> <\\ANIMATIONFILE> <\\ANIMATION_FRAME> <STARTFRAME> \"5\" \"2\" "
      u"<\\STARTFRAME> <SPEED> \"-40\" <\\SPEED> <\\ANIMATION>",
      u"<ANIMATION> <NAME> \"Flug\" <\\NAME> <ANIMATION_FRAME_NAME> <\\ANIMATION_FRAME_NAME> <FRAMES> \"99\" "
      u"<\\FRAMES> <INVERT> \"1\" <\\INVERT> <\\ANIMATION>",
  };
  for (const char16_t* entry : entries) {
    // Every malformed definition, under a moving animation that uses it and names itself as
    // a child, with a picture of no size.
    auto root =
        ParseKVText(std::u16string(u"<>\n \t<\\>\n<ANI>") + entry +
                    u"<BEWEGTEANIMATION> <NAME> \"M\" <\\NAME> <PFAD> \"P\" <\\PFAD> "
                    u"<DEFAULT_SIZE> \"0\" \"0\" <\\DEFAULT_SIZE> <ANIMATION_SIZE> <ANIMATION> <\\ANIMATION> "
                    u"<ANIMATION> \"Flug\" <\\ANIMATION> <\\ANIMATION_SIZE> <BEWEGTEANIMATIONEN> \"M\" "
                    u"<\\BEWEGTEANIMATIONEN> <\\BEWEGTEANIMATION><\\ANI>");
    // The moving animation M names itself as its own child and has a zero default size, so loading
    // must end and copying must not recurse without bound.
    manager->LoadFile(root.get(), archive.get());
    for (int round = 0; round < 2; ++round) {
      auto moving = manager->CreateBewegteAnimation(u"M");
      ASSERT_NE(moving, nullptr);
      // A path is regenerated with no argument and the area then shrinks to a point, both of which
      // must leave positions finite.
      if (moving->GetPath()) moving->GetPath()->Regenerate(nullptr);
      moving->SetArea({0, 0, 0, 0});
      moving->SetLayer(4);
      for (int i = 0; i < 20; ++i) {
        moving->Update(0.1);
        if (moving->GetPath()) {
          ASSERT_TRUE(std::isfinite(moving->GetPath()->GetPosition().x)) << platform::U16ToUtf8(entry);
          ASSERT_TRUE(std::isfinite(moving->GetPath()->GetPosition().y)) << platform::U16ToUtf8(entry);
        }
      }
      Draws([&] {
        moving->Render();
        // A scale of zero must not produce any non-finite values in the draw.
        moving->RenderTransformed({1, 1}, {0, 0}, 0xFFFFFFFF);
      });
    }
  }
}
