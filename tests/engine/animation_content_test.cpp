// The animation files of the content archive: every name they use resolves, every frame has
// its picture inside its image, and every moving animation draws once placed.
#include <gtest/gtest.h>

#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/random.h"
#include "platform/text.h"
#include "support/null_engine.h"

namespace {

// Both files load into the one manager in this order, and Entries walks their parsed trees in the
// same order.
const char16_t* const kFiles[] = {u"animationen.ani", u"ebenen_animationen.ani"};

// Each test gets a fresh manager loaded from the shipped archive. The parsed trees are kept in
// documents so that Entries can read the raw entries after loading.
class AnimationContent : public ::testing::Test {
 protected:
  void SetUp() override {
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive) << "the content archive is built with the tests";
    graphics = MakeNullGraphics(context);
    // The graphics must be created before the manager is built over it, because loading cuts
    // frames from images that come through it.
    ASSERT_EQ(graphics->Create(), kResultOk);
    manager = std::make_unique<AnimationManager>(graphics.get());
    for (const char16_t* file : kFiles) {
      // LoadFile gets the archive so that frame lists can find their images in it.
      documents.push_back(LoadKVFromArchive(file, archive.get()));
      ASSERT_TRUE(documents.back()) << platform::U16ToUtf8(file);
      manager->LoadFile(documents.back().get(), archive.get());
    }
  }

  // Every entry of that kind in both files.
  std::vector<const KVNode*> Entries(std::u16string_view kind) const {
    std::vector<const KVNode*> out;
    for (const auto& document : documents)
      for (unsigned i = 0; const KVNode* entry = document->GetChild(i, kind); ++i) out.push_back(entry);
    return out;
  }

  static std::u16string Name(const KVNode* entry) {
    std::u16string name;
    entry->Read(u"NAME", name);
    return name;
  }

  APIContext context;
  std::unique_ptr<DataArchive> archive;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<AnimationManager> manager;
  std::vector<std::unique_ptr<KVNode>> documents;
};

}  // namespace

TEST_F(AnimationContent, EveryAnimationShowsPicturesFromItsImage) {
  const auto animations = Entries(u"ANIMATION");
  ASSERT_FALSE(animations.empty());
  for (const KVNode* entry : animations) {
    const std::string name = platform::U16ToUtf8(Name(entry));
    // This is the stored definition, not a clone, so no start-frame draw happens here.
    const Animation* animation = manager->FindAnimation(Name(entry));
    ASSERT_NE(animation, nullptr) << name;
    ASSERT_NE(animation->GetFrames(), nullptr) << name;
    ASSERT_FALSE(animation->GetFrameOrder().empty()) << name;
    // Frame-order entries are indices into the frame list, so an index the list lacks shows up as
    // a null frame.
    for (int32_t index : animation->GetFrameOrder()) {
      const AnimationFrame* frame = animation->GetFrames()->GetFrame(index);
      ASSERT_NE(frame, nullptr) << name << " entry " << index;
      ASSERT_NE(frame->texture, nullptr) << name;
      const platform::Texture* image = frame->texture->texture;
      // Rectangles are half-open: right and bottom may equal the image size but not exceed it, and
      // the rectangle must have width and height.
      EXPECT_TRUE(frame->rect.left >= 0 && frame->rect.top >= 0 && frame->rect.right <= image->Width() &&
                  frame->rect.bottom <= image->Height() && frame->rect.right > frame->rect.left &&
                  frame->rect.bottom > frame->rect.top)
          << name << " entry " << index;
      // A picture is not blank.
      bool drawn = false;
      // The scan stops at the first pixel whose top byte (the alpha of 0xAARRGGBB) is nonzero; a
      // 0x00FFFFFF pixel still counts as blank.
      for (int32_t y = frame->rect.top; y < frame->rect.bottom && !drawn; ++y)
        for (int32_t x = frame->rect.left; x < frame->rect.right && !drawn; ++x)
          drawn = image->PixelAt(x, y) >> 24;
      EXPECT_TRUE(drawn) << name << " entry " << index;
    }
  }
  // Sheets are powers of two, so no picture is resampled out of its cell.
  for (const auto& record : graphics->GetTexturDefCache()->Records()) {
    // w & (w - 1) clears the lowest set bit, so only powers of two give zero: 64 & 63 is 0, while
    // 96 & 95 is 64. A zero size also passes.
    const int32_t w = record->GetWidth(), h = record->GetHeight();
    EXPECT_TRUE((w & (w - 1)) == 0 && (h & (h - 1)) == 0) << platform::U16ToUtf8(record->GetTextureFile());
  }
}

TEST_F(AnimationContent, EveryMovingAnimationResolvesItsNamesAndDraws) {
  for (const KVNode* entry : Entries(u"PFADANIMATION"))
    EXPECT_NE(manager->FindPfadAnimation(Name(entry)), nullptr);
  const auto moving = Entries(u"BEWEGTEANIMATION");
  ASSERT_FALSE(moving.empty());
  // A fixed seed makes every clone's random choices the same on each run.
  platform::SRand(1234);
  for (const KVNode* entry : moving) {
    const std::string name = platform::U16ToUtf8(Name(entry));
    auto clone = manager->CreateBewegteAnimation(Name(entry));
    ASSERT_NE(clone, nullptr) << name;
    // A clone has a path exactly when its entry has a PFAD child.
    EXPECT_EQ(clone->GetPath() != nullptr, entry->GetChild(0, u"PFAD") != nullptr) << name;
    const KVNode* children = entry->GetChild(0, u"BEWEGTEANIMATIONEN");
    // There is one child per value of BEWEGTEANIMATIONEN, and none when that node is missing.
    EXPECT_EQ(clone->GetChildren().size(), children ? children->GetValueCount() : 0u) << name;
    EXPECT_EQ(clone->GetAnimation() != nullptr, !clone->GetAnimationNames().empty()) << name;

    // Placed as the layers place them: a path laid out in an area of the screen.
    const Rect area{200, 150, 800, 450};
    // The path is laid out in the area before the clone itself is given that area.
    if (clone->GetPath()) clone->GetPath()->Regenerate(&area);
    clone->SetArea(area);
    size_t drawn = 0;
    SpriteRenderer* renderer = graphics->GetSpriteRenderer();
    // Fifty updates of 0.05 seconds play 2.5 seconds. Only the total is checked, so frames that
    // draw nothing are allowed.
    for (int frame = 0; frame < 50; ++frame) {
      clone->Update(0.05);
      // The recorded draws are cleared before each render, so each sum adds just that frame's
      // draws.
      graphics->GetDevice()->ClearRecordedDraws();
      renderer->Begin(SpriteRenderer::kAlphaBlend);
      clone->Render();
      renderer->End();
      drawn += graphics->GetDevice()->RecordedDraws().size();
    }
    EXPECT_GT(drawn, 0u) << name;
  }
}
