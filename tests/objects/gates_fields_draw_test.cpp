// How gates and force fields are drawn, on the null graphics device: the gate's picture with
// its foot on its position, the resting picture while it rests, the overlay in the group's
// colour, the glow only while ready; the field's picture across its outer circle, fading with
// the hits taken.
#include <gtest/gtest.h>

#include "engine/core/apicontext.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "particle_fixture.h"
#include "support/frame_animations.h"
#include "support/null_engine.h"
#include "world/setting/renderextra.h"

namespace {

using particle_test::Sim;

// A 300 x 300 open-air sim drawn on the null graphics device, which records each draw instead of
// rendering it. The fixture builds one gate type "T" and one field type "F" whose render-extra ids
// (3 and 2) pick the matching colour keys of the glow entry "GLUEHEN".
class Drawing : public ::testing::Test {
 protected:
  Drawing() : sim(std::vector<std::string>(300, std::string(300, '.'))) {
    StartGameContext(context);
    graphics = MakeNullGraphics(context);
    EXPECT_EQ(graphics->Create(), kResultOk);
    context.graphics = graphics.get();
    sim.services.graphics = graphics.get();
    sim.services.renderExtras = &extras;
    sim.services.teleporters = &gates;
    // The order of these names is what Tex(i) indexes: RUHE 0, FARBE 1, PAUSE 2, GLANZ 3, FELD 4,
    // so the tests can compare each recorded draw's texture by position.
    for (const char16_t* name : {u"RUHE", u"FARBE", u"PAUSE", u"GLANZ", u"FELD"}) {
      textures.push_back(std::make_shared<platform::Texture>(8, 8));
      animations.Add(name, textures.back());
    }
    // Key 3 gives the gates' glow colour FF90D8FF and key 2 gives the fields' glow colour
    // FF60C0FF; the tests below expect exactly these values.
    extras.Load(ParseBody(u"<EINTRAG> <NAME> \"GLUEHEN\" <\\NAME> <RENDERABLE> \"TELEPORTER\" "
                          u"\"KRAFTFELDER\" <\\RENDERABLE>"
                          u"  <COLORKEYS> \"TELEPORTER\" <EINTRAG> \"0\" \"00000000\" \"1\" <\\EINTRAG>"
                          u"    <EINTRAG> \"3\" \"FF90D8FF\" <\\EINTRAG> <\\COLORKEYS>"
                          u"  <COLORKEYS> \"KRAFTFELDER\" <EINTRAG> \"2\" \"FF60C0FF\" <\\EINTRAG> "
                          u"<\\COLORKEYS> <\\EINTRAG>")
                    .get());
    // "Tor" is both the gate's particle type and, in the first test, the object that is
    // teleported; its 20 x 40 size matches the size set on each placed gate.
    sim.Type(u"<NAME> \"Tor\" <\\NAME> <SIZE> \"20\" \"40\" \"0\" \"0\" <\\SIZE>");
    const LoadSources sources{&sim.list, animations.Manager(), nullptr, nullptr};
    gates.Load(
        ParseBody(
            u"<COLORS> \"FF50A0FF\" <\\COLORS>"
            u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <NAME> \"T\" <\\NAME>"
            u"  <RENDER_EXTRA_ID> \"3\" <\\RENDER_EXTRA_ID> <USE_PHYSIK> \"0\" <\\USE_PHYSIK>"
            u"  <TIME_OUT> \"1\" <\\TIME_OUT> <ANIMATIONEN> \"RUHE\" \"FARBE\" \"PAUSE\" <\\ANIMATIONEN>"
            u"  <EXTRA_ANIMATIONEN> <EINTRAG> \"GLANZ\" \"GLUEHEN\" <\\EINTRAG> <\\EXTRA_ANIMATIONEN>"
            u"<\\TELEPORTER>",
            u"TELEPORTER")
            .get(),
        sources);
    fields.Create(
        ParseBody(u"<KILL_KRAFTFELD> <NAME> \"F\" <\\NAME> <RENDER_EXTRA_ID> \"2\" <\\RENDER_EXTRA_ID>"
                  u"  <RADIUS> \"0\" \"0\" \"0\" \"50\" <\\RADIUS> <POSITION> \"200\" \"200\" <\\POSITION>"
                  u"  <HITS> \"1\" \"3\" <\\HITS> <TYPEN> \"2\" <\\TYPEN> <ANIMATION> \"FELD\" <\\ANIMATION>"
                  u"  <COLORKEY> \"80FF0000\" <\\COLORKEY>"
                  u"  <EXTRA_ANIMATIONEN> <EINTRAG> \"FELD\" \"GLUEHEN\" <\\EINTRAG> <\\EXTRA_ANIMATIONEN>"
                  u"<\\KILL_KRAFTFELD>",
                  u"KRAFTFELDER")
            .get(),
        sources);
  }
  // Members are destroyed in reverse order of declaration; emptying both lists here releases the
  // placed gates and fields while extras, animations, sim and graphics are all still alive.
  ~Drawing() override {
    gates.Clear();
    fields.Clear();
  }

  // Clears the device's record, wraps the callback in one alpha-blended sprite batch and returns
  // only what that batch recorded, so each call's result holds just its own draws.
  template <class F>
  std::vector<platform::DrawRecord> Draw(F draw) {
    platform::GraphicsDevice* device = graphics->GetDevice();
    device->ClearRecordedDraws();
    graphics->GetSpriteRenderer()->Begin(SpriteRenderer::kAlphaBlend);
    draw();
    graphics->GetSpriteRenderer()->End();
    return device->RecordedDraws();
  }
  const platform::Texture* Tex(int i) const { return textures[size_t(i)].get(); }

  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  Sim sim;
  RenderExtraListe extras;
  FrameAnimations animations;
  std::vector<std::shared_ptr<platform::Texture>> textures;
  TeleporterListe gates;
  KraftfeldListe fields;
};

TEST_F(Drawing, AGateStandsOnItsPositionInTheGroupsColourAndGlowsOnlyWhileReady) {
  const std::u16string name = u"T";
  auto make = [&](Vector2 at) {
    auto gate = gates.Place(&name);
    gate->SetPosition(at);
    *gate->GetSize() = Vector2(20.0f, 40.0f);
    return gates.AddPending(std::move(gate));
  };
  // Both gates enter through AddPending and only join the list at CommitPending; `a` keeps
  // pointing at the first one.
  Teleporter* a = make({100.0f, 90.0f});
  make({250.0f, 90.0f});
  gates.CommitPending();

  // Offset (10, 20), zoom 2: the foot (100, 90) is at (210, 200); the gate 40 x 80 above it.
  auto draws = Draw([&] { a->Render({10.0f, 20.0f}, {2.0f, 2.0f}); });
  // Two draws: the picture RUHE in plain white, then the overlay FARBE tinted with the group
  // colour given in COLORS.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].texture, Tex(0));
  EXPECT_EQ(draws[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(draws[0].corners[0], Vector2(190.0f, 120.0f));
  EXPECT_EQ(draws[0].corners[3], Vector2(230.0f, 200.0f));
  EXPECT_EQ(draws[1].texture, Tex(1));
  EXPECT_EQ(draws[1].colour, 0xFF50A0FFu);

  // RenderExtra is called only after this lookup of the GLUEHEN entry; the glow then draws GLANZ,
  // Tex(3), in key 3's colour and reports true.
  extras.Find(&extras.GetEntry(0)->GetName());
  draws = Draw([&] { EXPECT_TRUE(gates.RenderExtra({0.0f, 0.0f}, {1.0f, 1.0f})); });
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].texture, Tex(3));
  EXPECT_EQ(draws[0].colour, 0xFF90D8FFu);

  // A "Tor" object at the gate's centre is taken by TryTeleport. The gate then rests: Render swaps
  // RUHE for PAUSE, and RenderExtra reports false with nothing drawn.
  Partikel* thing = sim.Add(*sim.list.FindInfo(u"Tor"), a->GetCentre());
  ASSERT_TRUE(a->TryTeleport(*thing));
  draws = Draw([&] { a->Render({0.0f, 0.0f}, {1.0f, 1.0f}); });
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].texture, Tex(2)) << "the resting picture";
  draws = Draw([&] { EXPECT_FALSE(gates.RenderExtra({0.0f, 0.0f}, {1.0f, 1.0f})); });
  EXPECT_TRUE(draws.empty()) << "resting gates do not glow";
}

// Outer radius 50 around (200, 200) gives the square from (150, 150) to (250, 250). The tint is
// the field's COLORKEY at full strength, because no hits have been taken yet.
TEST_F(Drawing, AFieldCoversItsOuterCircleAndFadesWithItsHits) {
  const std::u16string name = u"F";
  Kraftfeld* field = fields.Add(fields.CreateByName(&name));
  auto draws = Draw([&] { fields.Render({0.0f, 0.0f}, {1.0f, 1.0f}); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].texture, Tex(4));
  EXPECT_EQ(draws[0].corners[0], Vector2(150.0f, 150.0f));
  EXPECT_EQ(draws[0].corners[3], Vector2(250.0f, 250.0f));
  EXPECT_EQ(draws[0].colour, 0x80FF0000u);

  // Type 2 is the kind named in TYPEN. At (220, 200), 20 from the centre, the shell is inside the
  // outer circle and counts one of the three hits, so alpha 0x80 = 128 becomes 128 * 2 / 3 = 85 =
  // 0x55.
  const PartikelInfo& shell = sim.Type(u"<NAME> \"S\" <\\NAME> <PARTIKELTYP> \"2\" <\\PARTIKELTYP>");
  auto hit = sim.Make(shell, {220.0f, 200.0f});
  field->ApplyTo(*hit);
  draws = Draw([&] { fields.Render({0.0f, 0.0f}, {1.0f, 1.0f}); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].colour, 0x55FF0000u) << "two thirds of its alpha left";

  // The glow fades the same way: key 2's alpha FF = 255 times 2 / 3 is 170 = 0xAA, while its
  // colour bits stay 60C0FF.
  extras.Find(&extras.GetEntry(0)->GetName());
  draws = Draw([&] { EXPECT_TRUE(fields.RenderExtra({0.0f, 0.0f}, {1.0f, 1.0f})); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].colour, 0xAA60C0FFu);
}

}  // namespace
