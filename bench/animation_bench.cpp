// Moving animations: 1,000 and 10,000 clones of the content's decorations (birds, butterflies
// with their sparks, gulls, sparks, clouds) updated, and 1,000 updated and drawn per frame;
// the baseline of the drawing is the same number of sprite draws made directly, without
// paths or frame animations, on the same device. Frame animations: 10,000 clones of the
// content's animations updated per frame, against a plain loop that only advances a clock
// and picks a frame index per clone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/window.h"

namespace {

// The number of moving clones Build makes by default, and the item count of both drawing cases.
constexpr int kCount = 1000;
// The number of frame-animation clones, and the larger clone count for BM_MovingUpdate.
constexpr int kClones = 10000;
// One frame at 60 per second: the time each update moves every clone on by.
constexpr double kStep = 1.0 / 60.0;

// Members are destroyed in reverse order, so the clones go before their manager, and the graphics
// go before the window.
struct Scene {
  APIContext context;
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<DataArchive> archive;
  std::unique_ptr<AnimationManager> manager;
  std::vector<std::unique_ptr<BewegteAnimation>> moving;

  // False when there is no content archive or no device.
  bool Build(bool gl, int count = kCount) {
    archive = DataArchive::Open(u"" KRUMBOLT_BINARY_DIR "/krumbolt.gob");
    if (!archive) return false;
    DisplayEnvironment display;
    // The clone areas are laid out to fit this one 1024 x 768 mode: the largest x is 823 and the
    // largest y is 567, so a 200 x 200 area ends at 1023 and 767 at most.
    display.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
    graphics = std::make_unique<APIGraphics>(context, display);
    // On OpenGL the window must exist and be the context's main window before Create; otherwise
    // the graphics get the null device.
    if (gl) {
      window = platform::Window::Create(u"bench", 1024, 768);
      if (!window) return false;
      context.mainWindow = window.get();
    } else {
      graphics->UseNullDevice(true);
    }
    if (Failed(graphics->Create())) return false;
    manager = std::make_unique<AnimationManager>(graphics.get());
    for (const char16_t* file : {u"animationen.ani", u"ebenen_animationen.ani"}) {
      auto root = LoadKVFromArchive(file, archive.get());
      // LoadFile's result is not checked; a name missing from both files shows up below as a null
      // clone.
      manager->LoadFile(root.get(), archive.get());
    }
    // Seeds the platform generator before any clone is made, so every build starts from the same
    // sequence.
    platform::SRand(1);
    const char16_t* names[] = {u"VOGEL", u"SCHMETTERLING", u"MOEWE", u"FUNKELN", u"WOLKE"};
    for (int i = 0; i < count; ++i) {
      // The five names repeat in turn, so 1000 clones are 200 of each.
      auto clone = manager->CreateBewegteAnimation(names[i % 5]);
      // One missing name fails the whole build, and the case is then skipped.
      if (!clone) return false;
      // For example, i = 10 gives x = 970 % 824 = 146 and y = 610 % 568 = 42, so its area is (146,
      // 42) to (346, 242).
      const int32_t x = (i * 97) % 824, y = (i * 61) % 568;
      const Rect area{x, y, x + 200, y + 200};
      // Only a clone with a path regenerates it over its area; every clone still gets the area.
      if (clone->GetPath()) clone->GetPath()->Regenerate(&area);
      clone->SetArea(area);
      moving.push_back(std::move(clone));
    }
    return true;
  }
};

void BM_MovingUpdate(benchmark::State& state) {
  Scene scene;
  // range(0) is the clone count, either 1000 or 10000, built on the null device.
  if (!scene.Build(false, int(state.range(0)))) {
    state.SkipWithError("no content archive");
    return;
  }
  for (auto _ : state)
    for (auto& m : scene.moving) m->Update(kStep);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameAnimationClonesUpdate(benchmark::State& state) {
  Scene scene;
  // A count of 0 builds only the device and the manager, with no moving clones.
  if (!scene.Build(false, 0)) {
    state.SkipWithError("no content archive");
    return;
  }
  platform::SRand(1);
  const char16_t* names[] = {u"EXPLOSION", u"IMPLOSION",     u"RAUCH",       u"FUNKE",
                             u"VOGEL",     u"SCHMETTERLING", u"WASSERWELLEN"};
  std::vector<std::unique_ptr<Animation>> clones;
  for (int i = 0; i < kClones; ++i) {
    // The seven names repeat in turn; any one missing skips the case.
    auto clone = scene.manager->CreateAnimation(names[i % 7]);
    if (!clone) {
      state.SkipWithError("an animation is missing");
      return;
    }
    clones.push_back(std::move(clone));
  }
  for (auto _ : state)
    for (auto& a : clones) {
      a->Update(kStep);
      // Keeps each current-frame lookup from being optimised away.
      benchmark::DoNotOptimize(a->GetCurrentFrame());
    }
  state.SetItemsProcessed(state.iterations() * kClones);
}

// The least a clone's update does: its clock moves on and gives a frame index.
void BM_FrameIndexBaseline(benchmark::State& state) {
  struct Clock {
    double position;
    double speed;
    int32_t frames;
  };
  std::vector<Clock> clocks;
  // For example, i = 13 starts at position 5 with speed 19 and 7 frames; one step gives about
  // 5.317, which truncates to frame 5 % 7 = 5.
  for (int i = 0; i < kClones; ++i) clocks.push_back({double(i % 8), 6.0 + i % 20, 4 + i % 5});
  for (auto _ : state)
    for (Clock& c : clocks) {
      c.position += kStep * c.speed;
      benchmark::DoNotOptimize(platform::TruncToInt(c.position) % c.frames);
    }
  state.SetItemsProcessed(state.iterations() * kClones);
}

void UpdateAndDraw(benchmark::State& state, bool gl) {
  Scene scene;
  if (!scene.Build(gl)) {
    state.SkipWithError("no content archive or device");
    return;
  }
  platform::GraphicsDevice* device = scene.graphics->GetDevice();
  SpriteRenderer* sprites = scene.graphics->GetSpriteRenderer();
  for (auto _ : state) {
    device->Clear(platform::kClearTarget, 0xFF5E8CC8, 1.0f, 0);
    sprites->Begin(SpriteRenderer::kAlphaBlend);
    for (auto& m : scene.moving) {
      m->Update(kStep);
      m->Render();
    }
    sprites->End();
    // Only on OpenGL is the picture read back, so the readback is part of each iteration's time.
    if (gl) benchmark::DoNotOptimize(device->ReadPixels());
    // Clears what the frame recorded, so recorded draws do not pile up across iterations.
    device->ClearRecordedDraws();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The draws alone: each animation's current frame as one transformed sprite at the size,
// place and angle it is drawn at, without paths, frame animations or children.
void DrawsOnly(benchmark::State& state, bool gl) {
  Scene scene;
  if (!scene.Build(gl)) {
    state.SkipWithError("no content archive or device");
    return;
  }
  platform::GraphicsDevice* device = scene.graphics->GetDevice();
  SpriteRenderer* sprites = scene.graphics->GetSpriteRenderer();
  struct Sprite {
    const AnimationFrame* frame;
    Vector2 scale, centre, topLeft;
    double angle;
  };
  std::vector<Sprite> plain;
  for (auto& m : scene.moving) {
    // One update before the sprites are captured, so each clone has a current frame and position.
    m->Update(kStep);
    const AnimationFrame* f = m->GetAnimation() ? m->GetAnimation()->GetCurrentFrame() : nullptr;
    // Clones without a frame animation or a current frame are left out, so the item count uses
    // plain.size() and can be below kCount.
    if (!f) continue;
    const Vector2 size = m->GetSize();
    // Taken from the path when the clone has one, as the animation is placed by it.
    const Vector2 place = m->GetPath() ? m->GetPath()->GetPosition() : m->GetPosition();
    // The scale maps the frame's rectangle onto the drawn size: a 24 x 16 frame drawn at 48 x 32
    // gets scale 2, 2. The rotation centre is half the size, and the top left is the place minus
    // half the size, so the place is the sprite's middle.
    plain.push_back(
        {f,
         {size.x / float(f->rect.right - f->rect.left), size.y / float(f->rect.bottom - f->rect.top)},
         size / 2.0f,
         place - size / 2.0f,
         m->GetAngle()});
  }
  for (auto _ : state) {
    device->Clear(platform::kClearTarget, 0xFF5E8CC8, 1.0f, 0);
    sprites->Begin(SpriteRenderer::kAlphaBlend);
    for (const Sprite& s : plain)
      sprites->DrawTransformed(s.frame->texture->texture, &s.frame->rect, &s.scale, &s.centre, s.angle,
                               &s.topLeft, 0xFFFFFFFF);
    sprites->End();
    if (gl) benchmark::DoNotOptimize(device->ReadPixels());
    device->ClearRecordedDraws();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(plain.size()));
}

void BM_MovingUpdateAndDrawNull(benchmark::State& state) { UpdateAndDraw(state, false); }
void BM_SpritesOnlyNull(benchmark::State& state) { DrawsOnly(state, false); }
void BM_MovingUpdateAndDrawOpenGL(benchmark::State& state) { UpdateAndDraw(state, true); }
void BM_SpritesOnlyOpenGL(benchmark::State& state) { DrawsOnly(state, true); }

}  // namespace

// Registered once for each clone count, 1000 and 10000.
BENCHMARK(BM_MovingUpdate)->Arg(kCount)->Arg(kClones)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameIndexBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAnimationClonesUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOnlyNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovingUpdateAndDrawNull)->Unit(benchmark::kMicrosecond);
// The OpenGL cases report in milliseconds, the others in microseconds.
BENCHMARK(BM_SpritesOnlyOpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingUpdateAndDrawOpenGL)->Unit(benchmark::kMillisecond);
