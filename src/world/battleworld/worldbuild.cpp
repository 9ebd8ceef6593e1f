// The world build: a level description and its seed made into layers. The generator is
// reseeded before the backdrop pick, before each layer group and before every stage, so
// each group and each stage starts from a state the seed alone decides; what happens
// between the reseeds (the recipe's draws, the decorations, the last stage of a layer)
// carries on into the next layer of the same group.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/animation/animationmanager.h"
#include "engine/animation/bewegteanimation.h"
#include "engine/animation/pfadanimation.h"
#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/gui/myloadscreen.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/battleworld/welt.h"
#include "world/battleworld/worldlook.h"
#include "world/elements/wasser.h"
#include "world/generator/lfcstagelist.h"
#include "world/level/levelinfo.h"
#include "world/setting/ebenenhintergrund.h"
#include "world/terrain/landschaft.h"

namespace {

void ReseedAndDiscard(uint32_t seed) {
  platform::SRand(seed);
  platform::Rand();
}

std::unique_ptr<BewegteAnimation> Create(const WorldBuildServices& services, const std::u16string* name) {
  if (!services.animations || !name) return nullptr;
  return services.animations->CreateBewegteAnimation(*name);
}

// The creator document of background or foreground layer i: its own file, else the
// group's first, else none. A file that failed to load is none.
const KVNode* CreatorFor(const std::vector<std::unique_ptr<KVNode>>& files, int32_t i) {
  if (files.empty()) return nullptr;
  return size_t(i) < files.size() ? files[size_t(i)].get() : files.front().get();
}

// The mean colour of a picture's rows from `from` to `to` (shares of its height), of the texels
// whose alpha is at least `minAlpha`; false when none is read.
bool MeanColour(const TextureRect* part, double from, double to, uint32_t minAlpha, double (&mean)[3]) {
  if (!part || !part->texture) return false;
  // A picture that gave its memory back until drawn is read again: it is drawn soon anyway.
  if (part->texture->IsReleased()) part->texture->Refill();
  bool found = false;
  const Rect r = part->rect;
  part->texture->LookAtPixels([&](const uint32_t* pixels) {
    if (!pixels) return;
    const int32_t width = part->texture->Width(), height = part->texture->Height();
    const int32_t top = std::clamp(r.top + int32_t((r.bottom - r.top) * from), 0, height);
    const int32_t bottom = std::clamp(r.top + int32_t((r.bottom - r.top) * to), top, height);
    const int32_t left = std::clamp(r.left, 0, width), right = std::clamp(r.right, left, width);
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (int32_t y = top; y < bottom; y += 2)
      for (int32_t x = left; x < right; x += 2) {
        const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
        if ((p >> 24) < minAlpha) continue;
        for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFFu;
        ++count;
      }
    if (count == 0) return;
    for (int c = 0; c < 3; ++c) mean[c] = double(sum[c]) / double(count);
    found = true;
  });
  return found;
}

// The haze the background layers fade into: the distant land the backdrop paints (its last
// picture's opaque lower half) a third of the way to the sky low over the horizon (its first
// picture from three fifths of its height down), so that the layers take the light and the
// hues of the ranges behind them. Light blue without pictures to read.
Argb HazeColour(const EbenenHintergrund* backdrop) {
  double sky[3] = {184.0, 212.0, 236.0}, land[3] = {0.0, 0.0, 0.0};
  if (backdrop && !backdrop->GetBackground().empty()) {
    const auto& pictures = backdrop->GetBackground();
    MeanColour(pictures.front().texture, 0.6, 0.95, 0, sky);
    if (pictures.size() < 2 || !MeanColour(pictures.back().texture, 0.5, 1.0, 200, land))
      std::copy(std::begin(sky), std::end(sky), std::begin(land));
  } else {
    std::copy(std::begin(sky), std::end(sky), std::begin(land));
  }
  Argb haze = 0xFF000000u;
  for (int c = 0; c < 3; ++c)
    haze |= uint32_t(std::clamp(std::lround(sky[c] * 0.35 + land[c] * 0.65), 0L, 255L)) << (16 - 8 * c);
  return haze;
}

// How far background layer i (0 the nearest) fades into the haze: enough that none reads as
// the land in front, more with every layer farther back.
float HazeAmount(int32_t index) { return std::min(0.45f + 0.12f * float(index), 0.75f); }

}  // namespace

void LevelInfo::FillRecord(int32_t group, int32_t index, LfcStageList& record,
                           const WorldBuildServices& services) const {
  record.scale = buildScale;
  record.rect = worldRect;
  record.kind = index;
  record.setting = setting;
  record.textures = services.textures;
  record.archive = services.archive;
  if (group == 0) {
    record.seed = seed + 2;
    record.parallax = Vector2(1.0f, 1.0f);
    if (const KVNode* creator = GameCreator())
      LfcStageList::BuildFromFile(*this, record, setting, creator, 0);
    else
      LfcStageList::BuildRandom(*this, record, setting, 0);
    return;
  }
  const bool background = group < 0;
  record.seed = background ? seed : seed + 1;
  const Vector2& offset = background ? backgroundScrollOffset : foregroundScrollOffset;
  const Vector2& change = background ? backgroundScrollChange : foregroundScrollChange;
  record.parallax = parallaxSteps
                        ? Vector2(offset.x + float(index) * change.x, offset.y + float(index) * change.y)
                        : Vector2(1.0f, 1.0f);
  // Every layer built from a file gets the group's kind, so a group's file layers come out
  // alike; recipe layers are numbered outward from the game layer.
  if (const KVNode* creator = CreatorFor(background ? backgroundCreators : foregroundCreators, index))
    LfcStageList::BuildFromFile(*this, record, setting, creator, group);
  else
    LfcStageList::BuildRandom(*this, record, setting, group * (index + 1));
}

std::unique_ptr<Welt> LevelInfo::BuildWorld(MyLoadScreen* loadScreen,
                                            const WorldBuildServices& services) const {
  if (loadScreen) {
    loadScreen->SetMaximum(double(DryRunBuild(loadScreen, services)));
    loadScreen->Render();
  }
  ReseedAndDiscard(seed);
  auto world = std::make_unique<Welt>();
  world->Setup(*this, services.context);
  world->SetWaterSurface(services.water);
  world->SetBackdrop(GetSettingOrEmpty().PickHintergrund());
  if (services.packAside && services.drawn) world->PackLayersAside();

  // Every layer of a world has the same rectangle: one mask store serves them all, cleared
  // for each in place where several layers take turns with it: the pages one layer's stages
  // wrote are written by the next one's. A world built only to be played has the game layer
  // alone; there the mask's clears hand its pages back, which costs less than clearing them
  // in place (a headless battle took about a tenth more CPU with the pages kept).
  const Rect rect = world->GetWorldRect();
  Landschaft mask(rect);
  mask.CreateTiles();
  if (services.drawn) mask.KeepMemoryWhenCleared();
  // The background layers, the game layer, then the foreground, whose water plants stand
  // where the game layer leaves the water open. Each group starts from a state its seed
  // decides, so the order changes none of them; the generator is left as the game layer
  // left it, where the battle picks the water.
  // Only the background layers fade into the haze, and only a drawn world builds them: an unseen
  // one does not decode the backdrop's pictures to find it.
  const Argb haze = services.drawn ? HazeColour(world->GetBackdrop()) : 0xFF000000u;
  auto buildGroup = [&](int32_t group, const LandschaftsFormCreator::WaterFront& front) {
    ReseedAndDiscard(group < 0 ? seed : seed + 1);
    const int32_t count = group < 0 ? backgroundCount : foregroundCount;
    for (int32_t i = 0; i < count; ++i) {
      if (services.cancelled && services.cancelled()) return false;
      LfcStageList record;
      FillRecord(group, i, record, services);
      record.waterFront = front;
      std::unique_ptr<Landschaft> layer = MakeLayer(record, loadScreen, services, &mask);
      if (group < 0) layer->Haze(haze, HazeAmount(i));
      // Nothing writes or reads these layers again: only the device needs their pixels, or
      // their packed copy.
      layer->LetDeviceKeep();
      world->AddLayer(std::move(layer), group);
    }
    return true;
  };
  if (services.drawn && !buildGroup(-1, {})) return world;

  ReseedAndDiscard(seed + 2);
  if (services.cancelled && services.cancelled()) return world;
  LfcStageList record;
  FillRecord(0, 0, record, services);
  std::unique_ptr<Landschaft> ground = MakeLayer(record, loadScreen, services, &mask);
  // The game layer's copies come next, the most memory the build holds at once: the mask's
  // pages go back before them.
  if (mask.KeepsMemoryWhenCleared()) {
    mask.KeepMemoryWhenCleared(false);
    mask.Clear();
  }
  world->SetGameLayers(std::move(ground), services.drawn ? gameCount - 1 : 0, gameScrollChange.x,
                       gameScrollChange.y, gameColourMultiply);

  if (services.drawn && foregroundCount > 0) {
    const uint32_t afterGame = platform::RandState();
    LandschaftsFormCreator::WaterFront front;
    if (services.waters && world->GetGameLandschaft()) {
      // The body the battle will pick from this same state right after the build.
      const LevelWasser* body = GetSettingOrEmpty().PickWasser(services.waters);
      platform::SRand(afterGame);
      front.ground = world->GetGameLandschaft();
      front.row =
          int32_t(std::floor(double(WaterLineRow(worldRect, body ? body->GetHeight() : 0.0)) * buildScale));
    }
    buildGroup(1, front);
    platform::SRand(afterGame);
  }
  return world;
}

int32_t LevelInfo::DryRunBuild(MyLoadScreen*, const WorldBuildServices& services) const {
  // The same reseeds, records and recipes as the build, without painting; the throw-away
  // world is set up and given its backdrop so that the draws before the layers match.
  ReseedAndDiscard(seed);
  Welt scratch;
  scratch.Setup(*this, services.context);
  scratch.SetWaterSurface(services.water);
  scratch.SetBackdrop(GetSettingOrEmpty().PickHintergrund());
  int32_t count = 0;
  for (int32_t group : {-1, 1}) {
    if (!services.drawn) break;
    ReseedAndDiscard(group < 0 ? seed : seed + 1);
    const int32_t layers = group < 0 ? backgroundCount : foregroundCount;
    for (int32_t i = 0; i < layers; ++i) {
      LfcStageList record;
      FillRecord(group, i, record, services);
      count += int32_t(record.stages.size());
    }
  }
  ReseedAndDiscard(seed + 2);
  LfcStageList record;
  FillRecord(0, 0, record, services);
  count += int32_t(record.stages.size());
  return count;
}

std::unique_ptr<Landschaft> LevelInfo::MakeLayer(LfcStageList& record, MyLoadScreen* loadScreen,
                                                 const WorldBuildServices& services,
                                                 Landschaft* reusedMask) const {
  const Rect rect = record.GetScaledRect();
  auto layer = std::make_unique<Landschaft>(rect);
  // The layer draws through the build's graphics manager.
  if (services.context) layer->SetGraphics(services.context->graphics);
  // Unseen, the main layer is read only for its solidity: its colours are not worked out.
  layer->SetColoursKept(services.drawn);
  layer->CreateTiles();
  std::unique_ptr<Landschaft> ownMask;
  Landschaft* mask = reusedMask;
  const Rect reused = mask ? mask->GetRect() : Rect{};
  if (mask && reused.left == rect.left && reused.top == rect.top && reused.right == rect.right &&
      reused.bottom == rect.bottom) {
    // Cleared, it is what a new store would be.
    mask->Clear();
  } else {
    ownMask = std::make_unique<Landschaft>(rect);
    ownMask->CreateTiles();
    mask = ownMask.get();
  }
  const int32_t kind = record.kind;
  const LevelSetting& decor = record.setting ? *record.setting : LevelSetting::Empty();

  if (placeSettingObjects) {
    // Clouds in the setting's band near the top of the layer.
    const int32_t clouds = decor.RandomWolkenCount(kind);
    for (int32_t i = 0; i < clouds; ++i) {
      auto cloud = Create(services, decor.PickWolke(kind));
      if (cloud) {
        cloud->SetLayer(kind);
        if (PfadAnimation* path = cloud->GetPath()) {
          const auto& space = decor.GetWolkenSpace(kind);
          // The band's margins come from the catalogue: summed in 64 bits and held.
          using platform::Saturate;
          const Rect area{Saturate(int64_t(rect.left) + space[0]), Saturate(int64_t(rect.top) + space[1]),
                          Saturate(int64_t(rect.right) - space[2]), Saturate(int64_t(rect.top) + space[3])};
          path->Regenerate(&area);
        }
      }
      layer->AddAnimation(std::move(cloud));
    }
    const int32_t anims = decor.RandomAnimCount(kind);
    for (int32_t i = 0; i < anims; ++i) layer->AddAnimation(Create(services, decor.PickAnim(kind)));
    const int32_t placed = decor.RandomRandomPosAnimCount(kind);
    for (int32_t i = 0; i < placed; ++i) {
      auto anim = Create(services, decor.PickRandomPosAnim(kind));
      if (!anim) continue;
      const double y = platform::Rand() / 32767.0 * double(int64_t(rect.bottom) - rect.top) + rect.top;
      const double x = platform::Rand() / 32767.0 * double(int64_t(rect.right) - rect.left) + rect.left;
      anim->SetPosition(Vector2(float(x), float(y)));
      layer->AddAnimation(std::move(anim));
    }
  }

  layer->SetDepth(kind);
  mask->SetDepth(kind);
  const Vector2 parallax = record.GetScaledParallax();
  layer->SetParallax(&parallax);
  mask->SetParallax(&parallax);

  for (const auto& stage : record.stages) {
    if (services.cancelled && services.cancelled()) break;
    // Every stage of a layer starts from the same state of the generator.
    ReseedAndDiscard(record.seed + uint32_t(kind));
    const auto start = std::chrono::steady_clock::now();
    stage->SetWaterFront(record.waterFront);
    stage->Apply(*layer, *mask, loadScreen);
    if (services.stageTimes)
      services.stageTimes->emplace_back(
          stage->TypeName(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (loadScreen) loadScreen->Advance(1.0);
  }
  layer->UnlockAll();
  // The stages' tiles took their whole slots; what stayed clear goes back, unless nobody sees
  // the world (it is a battle's alone, and looking for the clear pages reads all of them).
  if (services.drawn)
    layer->GiveBackClearPages();
  else
    layer->KeepPagesAsBuilt();
  return layer;
}
