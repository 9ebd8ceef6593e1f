// The world's per-frame work on a 4096 x 2048 world of six layers (two background, the
// terrain with two copies, one foreground) and a three-picture backdrop, on the Null
// device: drawing every group (the same sprite draws made directly are the baseline), a
// tinted pass, the per-frame unlock after a crater, and making the terrain's copies at
// level start.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/services/renderextralookup.h"
#include "world/battleworld/welt.h"
#include "world/setting/ebenenhintergrund.h"

namespace {

// Left -2048, top -1024, right 2048, bottom 1024: 4096 by 2048 pixels centred on the origin.
constexpr Rect kWorld{-2048, -1024, 2048, 1024};

// Three textures of 1024 × 512, 512 × 256 and 256 × 128, each halved by the shift on i.
class Pictures : public CatalogueAssets {
 public:
  Pictures() {
    for (int i = 0; i < 3; ++i) {
      m_textures.push_back(std::make_unique<platform::Texture>(1024 >> i, 512 >> i));
      m_records.push_back({m_textures.back().get(), Rect{0, 0, 1024 >> i, 512 >> i}});
    }
  }
  const TextureRect* GetTexture(const std::u16string& file, const SearchPath&,
                                const std::u16string*) override {
    // The first character of the file name picks the record. Only names starting with '0', '1' or
    // '2', as the backdrop text uses, are valid indices.
    return &m_records[size_t(file[0] - u'0')];
  }
  std::unique_ptr<BewegteAnimation> CreateBewegteAnimation(std::u16string_view) override { return nullptr; }

 private:
  std::vector<std::unique_ptr<platform::Texture>> m_textures;
  std::vector<TextureRect> m_records;
};

class WhiteForEveryGroup : public RenderExtraLookup {
 public:
  // Every group gets white and reports an entry, so each tinted pass finds something to draw for
  // every group.
  bool GetLayerEntry(int32_t, Argb& colour, int32_t) const override {
    colour = 0xFFFFFFFF;
    return true;
  }
};

// Fills rows 0 to 1023 across all 4096 columns, the lower half of the world: 4,194,304 pixels per
// layer. The upper half is left as CreateTiles leaves it.
std::unique_ptr<Landschaft> Layer(APIGraphics* graphics, int32_t depth, float parallax) {
  auto land = std::make_unique<Landschaft>(kWorld);
  land->SetGraphics(graphics);
  land->CreateTiles();
  land->SetDepth(depth);
  Vector2 p(parallax, parallax);
  land->SetParallax(&p);
  for (int32_t y = 0; y < kWorld.bottom; ++y)
    for (int32_t x = kWorld.left; x < kWorld.right; ++x) *land->LockedPixel(x, y) = 0xFF8B5A2Bu;
  land->UnlockAll();
  return land;
}

// A world, its graphics and its backdrop, made once.
struct Scene {
  Scene() {
    DisplayEnvironment env;
    env.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
    graphics = std::make_unique<APIGraphics>(context, env);
    graphics->UseNullDevice(true);
    graphics->Create();
    // Set only after Create, and cleared by nothing here, since the scene lives for the rest of
    // the program.
    context.graphics = graphics.get();
    // Three TEXTUR_EBENE entries with values 0.0, 0.03 and 0.06, naming pictures "0", "1" and "2"
    // for Pictures::GetTexture.
    auto node = ParseKVText(
        u"<>\n \t<\\>\n<HINTERGRUND> <HINTERGRUND>"
        u"<TEXTUR_EBENE> \"0.0\" <TEXTUR_DIREKT> \"0\" <\\TEXTUR_DIREKT> <\\TEXTUR_EBENE>"
        u"<TEXTUR_EBENE> \"0.03\" <TEXTUR_DIREKT> \"1\" <\\TEXTUR_DIREKT> <\\TEXTUR_EBENE>"
        u"<TEXTUR_EBENE> \"0.06\" <TEXTUR_DIREKT> \"2\" <\\TEXTUR_DIREKT> <\\TEXTUR_EBENE>"
        u"<\\HINTERGRUND> <\\HINTERGRUND>");
    backdrop = std::make_unique<EbenenHintergrund>(node.get(), &pictures, graphics.get());
    world = std::make_unique<Welt>();
    world->SetWorldRect(kWorld);
    world->SetBackdrop(backdrop.get());
    // Two background layers at depths -1 and -2 with parallax 0.9 and 0.85. Then the game layer at
    // depth 0 and parallax 1.0, with 2 copies offset by -0.0025 and tinted 0xFFAFAFAF. Then a
    // foreground layer at depth 1 with parallax 1.1.
    world->AddLayer(Layer(graphics.get(), -1, 0.9f), Welt::kBackground);
    world->AddLayer(Layer(graphics.get(), -2, 0.85f), Welt::kBackground);
    world->SetGameLayers(Layer(graphics.get(), 0, 1.0f), 2, -0.0025f, -0.0025f, 0xFFAFAFAF);
    world->AddLayer(Layer(graphics.get(), 1, 1.1f), Welt::kForeground);
  }
  // The world holds backdrop.get(), so it is released first.
  ~Scene() {
    world.reset();
    backdrop.reset();
  }

  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  Pictures pictures;
  std::unique_ptr<EbenenHintergrund> backdrop;
  std::unique_ptr<Welt> world;
};

// A function-local static, built on first use and shared by every benchmark below. Changes one
// benchmark makes, such as a crater, stay for the ones that run after it.
Scene& SharedScene() {
  static Scene scene;
  return scene;
}

// Shared by WorldFrame and SameDrawsDirect so that both produce the same set of draws.
const Vector2 kCamera(512.0f, 384.0f);
const Vector2 kZoom(0.5f, 0.5f);

void WorldFrame(benchmark::State& state) {
  Scene& scene = SharedScene();
  SpriteRenderer& sprites = *scene.graphics->GetSpriteRenderer();
  for (auto _ : state) {
    scene.graphics->GetDevice()->ClearRecordedDraws();
    sprites.Begin(SpriteRenderer::kAlphaBlend);
    scene.world->DrawBackground(kCamera, kZoom, {0.5f, 0.5f}, 0xFFFFFFFF, true);
    scene.world->DrawGameLayers(kCamera, kZoom, 0xFFFFFFFF);
    scene.world->DrawForegroundLayers(kCamera, kZoom, 0xFFFFFFFF);
    sprites.End();
  }
  // Reports the draws recorded in the last iteration.
  state.counters["draws"] = double(scene.graphics->GetDevice()->RecordedDraws().size());
}
BENCHMARK(WorldFrame)->Unit(benchmark::kMicrosecond);

// The same sprite draws, their places worked out beforehand.
void SameDrawsDirect(benchmark::State& state) {
  Scene& scene = SharedScene();
  SpriteRenderer& sprites = *scene.graphics->GetSpriteRenderer();
  struct Draw {
    platform::Texture* texture;
    Rect source;
    Vector2 scale, position;
  };
  std::vector<Draw> draws;
  // One frame is drawn and recorded before timing starts. Its draws become the list that the loop
  // replays.
  scene.graphics->GetDevice()->ClearRecordedDraws();
  sprites.Begin(SpriteRenderer::kAlphaBlend);
  scene.world->DrawBackground(kCamera, kZoom, {0.5f, 0.5f}, 0xFFFFFFFF, true);
  scene.world->DrawGameLayers(kCamera, kZoom, 0xFFFFFFFF);
  scene.world->DrawForegroundLayers(kCamera, kZoom, 0xFFFFFFFF);
  sprites.End();
  for (const auto& d : scene.graphics->GetDevice()->RecordedDraws()) {
    // Scale is the span from corner 0 to corner 3 divided by the source size. For example, a
    // 256-pixel-wide source spanning 128 pixels gives 0.5. Position is corner 0.
    const float w = float(d.source.Width()), h = float(d.source.Height());
    // The recorded texture pointer is const, and DrawTransformed takes a non-const one.
    draws.push_back({const_cast<platform::Texture*>(d.texture), d.source,
                     Vector2((d.corners[3].x - d.corners[0].x) / w, (d.corners[3].y - d.corners[0].y) / h),
                     d.corners[0]});
  }
  for (auto _ : state) {
    scene.graphics->GetDevice()->ClearRecordedDraws();
    sprites.Begin(SpriteRenderer::kAlphaBlend);
    for (const Draw& d : draws)
      sprites.DrawTransformed(d.texture, &d.source, &d.scale, nullptr, 0.0, &d.position, 0xFFFFFFFF);
    sprites.End();
  }
  state.counters["draws"] = double(draws.size());
}
BENCHMARK(SameDrawsDirect)->Unit(benchmark::kMicrosecond);

void TintedPasses(benchmark::State& state) {
  Scene& scene = SharedScene();
  SpriteRenderer& sprites = *scene.graphics->GetSpriteRenderer();
  WhiteForEveryGroup lookup;
  // The lookup is a local, so it is unset again before it goes out of scope.
  scene.world->SetRenderExtras(&lookup);
  for (auto _ : state) {
    scene.graphics->GetDevice()->ClearRecordedDraws();
    sprites.Begin(SpriteRenderer::kAlphaBlend);
    benchmark::DoNotOptimize(scene.world->DrawBackgroundTinted(kCamera, kZoom));
    benchmark::DoNotOptimize(scene.world->DrawGameLayersTinted(kCamera, kZoom));
    benchmark::DoNotOptimize(scene.world->DrawForegroundTinted(kCamera, kZoom));
    sprites.End();
  }
  scene.world->SetRenderExtras(nullptr);
}
BENCHMARK(TintedPasses)->Unit(benchmark::kMicrosecond);

// A 30-pixel crater through the three game layers, then the frame's unlock.
void CraterThenUnlock(benchmark::State& state) {
  Scene& scene = SharedScene();
  for (auto _ : state) {
    // Radius 30 at (100, 100), inside the filled lower half. The crater is carved at the same
    // point every iteration.
    scene.world->CarveCrater({100.0f, 100.0f}, 30.0, nullptr, -1, true);
    scene.world->UnlockGameLayers();
  }
}
BENCHMARK(CraterThenUnlock)->Unit(benchmark::kMicrosecond);

// The terrain and its two tinted copies as a level start makes them.
void GameLayersWithTwoCopies(benchmark::State& state) {
  Scene& scene = SharedScene();
  // Copies the shared scene's terrain, including any crater left by CraterThenUnlock if that ran
  // first, into a separate world each iteration.
  const Landschaft& terrain = *scene.world->GameLayers()[0];
  Welt world;
  for (auto _ : state) world.SetGameLayers(Landschaft::Create(terrain), 2, -0.0025f, -0.0025f, 0xFFAFAFAF);
}
BENCHMARK(GameLayersWithTwoCopies)->Unit(benchmark::kMillisecond);

}  // namespace
