// The world's layer groups, set-up for a level, backdrop and per-frame update.
#include "world/battleworld/welt.h"

#include <bit>

#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/data/kvnode.h"
#include "platform/numeric.h"
#include "world/elements/wassermanager.h"
#include "world/level/levelinfo.h"
#include "world/setting/ebenenhintergrund.h"
#include "world/terrain/tilepacker.h"

// Holds a battle world's three groups of terrain layers (background, game, foreground) and what is
// built around them. Setup drops every layer and reads the level's spawn rules and scaled world
// rectangle, so layers are added after it. SetGameLayers makes the main terrain layer and its
// tinted copies; the other groups get layers through AddLayer, ordered by depth. Once
// PackLayersAside has been called, every layer but the main one is handed to a TilePacker, whose
// finished work each Update takes up. Queries on the main layer are cached in hashed slots and
// reused until its write count changes.
Welt::Welt(const Rect* rect) {
  if (rect) m_rect = *rect;
}

Welt::~Welt() { DeleteLayers(); }

void Welt::DeleteLayers() {
  m_packer.reset();
  m_main = nullptr;
  m_backgroundLayers.clear();
  ClearGameLayers();
  m_foregroundLayers.clear();
}

void Welt::ClearGameLayers() {
  // The copies view the layer before them: they go first.
  while (!m_gameLayers.empty()) m_gameLayers.pop_back();
}

void Welt::Setup(const LevelInfo& level, APIContext* context) {
  if (!context) context = APIContext::Get();
  m_graphics = context ? context->graphics : nullptr;
  DeleteLayers();
  m_ebenenEigenschaft = level.ebenenEigenschaft;
  m_spawnRule = SpawnRule{};
  if (const KVNode* creator = level.GameCreator()) {
    creator->Read(u"START_UEBER_WASSER", m_spawnRule.aboveWater);
    creator->Read(u"START_UNTER_FELS", m_spawnRule.underRock);
  }
  // A world-rectangle coordinate scaled by the level's buildScale, e.g. 100 at buildScale 1.5
  // gives 150.
  auto scaled = [&](int32_t v) { return platform::TruncToInt(double(v) * level.buildScale); };
  m_rect = {scaled(level.worldRect.left), scaled(level.worldRect.top), scaled(level.worldRect.right),
            scaled(level.worldRect.bottom)};
}

void Welt::SetBackdrop(EbenenHintergrund* backdrop) {
  m_backdrop = backdrop;
  if (m_backdrop) m_backdrop->OnResetDevice();
}

void Welt::AddLayer(std::unique_ptr<Landschaft> layer, int32_t group) {
  LayerGroup* layers = group == kBackground   ? &m_backgroundLayers
                       : group == kGame       ? &m_gameLayers
                       : group == kForeground ? &m_foregroundLayers
                                              : nullptr;
  // A null layer or an unknown group is dropped without notice.
  if (!layers || !layer) return;
  if (group != kGame) PackAside(*layer);
  const int32_t depth = layer->GetDepth();
  auto at = layers->end();
  // The search starts at the second layer, so a group's first layer stays first whatever its
  // depth. The new layer goes before the first later layer that is deeper, so equal depths keep
  // the order they were added in: depths [9, 2, 5] with 3 added become [9, 2, 3, 5]. With one
  // layer or none, it is appended.
  for (auto it = layers->size() > 1 ? layers->begin() + 1 : layers->end(); it != layers->end(); ++it)
    if ((*it)->GetDepth() > depth) {
      at = it;
      break;
    }
  layers->insert(at, std::move(layer));
}

void Welt::SetGameLayers(std::unique_ptr<Landschaft> layer, int32_t copies, float changeX, float changeY,
                         Argb colour) {
  // Copies that go may still be read by the packer.
  if (m_gameLayers.size() > 1) FinishPacking();
  ClearGameLayers();
  // With a null layer m_main becomes null and the group stays empty.
  m_main = layer.get();
  if (!layer) return;
  m_gameLayers.push_back(std::move(layer));
  const Vector2 base = m_gameLayers.back()->GetParallax();
  for (int32_t k = 0; k < copies; ++k) {
    // Each copy is the one before tinted, so the tints compound. A copy holds pixels only
    // where something wrote it or the layer before: elsewhere it is drawn as that layer's
    // tiles with the tint in the draw.
    auto copy = Landschaft::CreateTintedView(*m_gameLayers.back(), colour);
    // Copy k is offset k steps from the main layer's parallax, so copy 0 shares it: base (1, 1)
    // with changeX 0.1 gives copies at x 1.0, 1.1, 1.2.
    Vector2 parallax(base.x + float(k) * changeX, base.y + float(k) * changeY);
    copy->SetParallax(&parallax);
    m_gameLayers.push_back(std::move(copy));
  }
  // The copies are only drawn and cut: their pixels may live on the device alone, read
  // back for a crater. The main layer is the terrain everything tests.
  for (size_t i = 1; i < m_gameLayers.size(); ++i) {
    m_gameLayers[i]->LetDeviceKeep();
    PackAside(*m_gameLayers[i]);
  }
}

Landschaft* Welt::GetGameLandschaft() {
  // Without a main layer set, the group's first layer stands in for it.
  if (!m_main && !m_gameLayers.empty()) m_main = m_gameLayers.front().get();
  return m_main;
}

void Welt::UnlockGameLayers() {
  for (size_t i = m_gameLayers.size(); i-- > 0;) m_gameLayers[i]->UnlockAll();
}

void Welt::PackLayersAside() {
  // Only the first call packs the layers already present; layers added later are packed as they
  // arrive through PackAside.
  if (m_packAside) return;
  m_packAside = true;
  for (const LayerGroup* group : {&m_backgroundLayers, &m_foregroundLayers})
    for (const auto& layer : *group) PackAside(*layer);
  for (size_t i = 1; i < m_gameLayers.size(); ++i) PackAside(*m_gameLayers[i]);
}

void Welt::PackAside(Landschaft& layer) {
  // Until PackLayersAside has run, layers are not packed at all.
  if (!m_packAside) return;
  if (!m_packer) m_packer = std::make_unique<TilePacker>();
  // The layers before were packed while this one was built.
  m_packer->TakePacked();
  m_packer->Add(layer);
}

void Welt::TakePackedTiles() {
  if (!m_packer) return;
  m_packer->TakePacked();
  // The packer is released only once it reports Finished; until then each call takes up more.
  if (m_packer->Finished()) m_packer.reset();
}

void Welt::FinishPacking() {
  if (!m_packer) return;
  m_packer->Finish();
  m_packer.reset();
}

void Welt::CreateLayerAnimations(const AnimationManager& manager) {
  for (const LayerGroup* group : {&m_gameLayers, &m_foregroundLayers, &m_backgroundLayers})
    for (size_t i = group->size(); i-- > 0;) (*group)[i]->CreateAnimations(manager);
}

void Welt::Update(const FrameTimer& timer) {
  // Packed tiles are taken before the layers' animations update this frame.
  TakePackedTiles();
  if (m_backdrop) m_backdrop->UpdateAnimations(timer);
  UpdateDecorations(timer.gameStep);
  for (const LayerGroup* group : {&m_gameLayers, &m_foregroundLayers, &m_backgroundLayers})
    for (size_t i = group->size(); i-- > 0;) (*group)[i]->UpdateAnimations(timer);
}

Vector2 Welt::FreeDirectionAt(const Vector2& point, int32_t range, int32_t length) {
  Landschaft* main = GetGameLandschaft();
  return main ? main->FreeDirectionAt(point, range, length) : Vector2(1.0f, 0.0f);
}

Vector2 Welt::SurfaceTangentAt(const Vector2& point, int32_t range, int32_t width) {
  Landschaft* main = GetGameLandschaft();
  if (!main) return Vector2(1.0f, 0.0f);
  // The floats enter the key by their bit patterns, so 0 and -0 are cached apart. A slot's answer
  // is reused only while it matches this layer, the write count and the key; a write to the
  // terrain changes WriteCount and so forces a fresh answer. A key that hashes to a taken slot
  // replaces the answer held there.
  const uint32_t key[4] = {std::bit_cast<uint32_t>(point.x), std::bit_cast<uint32_t>(point.y),
                           uint32_t(range), uint32_t(width)};
  const uint64_t writes = main->WriteCount();
  TangentAnswer& answer = m_tangentAnswers[Slot(key, m_tangentAnswers.size())];
  if (!answer.Is(*main, writes, key)) {
    answer.tangent = main->SurfaceTangentAt(point, range, width);
    answer.Set(*main, writes, key);
  }
  return answer.tangent;
}

bool Welt::AnySolidIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Landschaft* main = GetGameLandschaft();
  if (!main) return false;
  const uint32_t key[4] = {uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom)};
  const uint64_t writes = main->WriteCount();
  AreaAnswer& answer = m_areaAnswers[Slot(key, m_areaAnswers.size())];
  if (!answer.Is(*main, writes, key)) {
    answer.solid = main->AnySolidIn(left, top, right, bottom);
    answer.Set(*main, writes, key);
  }
  return answer.solid;
}

// Each word is mixed in by xor and then multiplied by the same odd constant; the top 24 bits are
// reduced modulo slots, which must not be zero.
size_t Welt::Slot(const uint32_t (&k)[4], size_t slots) {
  uint64_t h = k[0] * 0x9E3779B97F4A7C15ull;
  h = (h ^ k[1]) * 0x9E3779B97F4A7C15ull;
  h = (h ^ k[2]) * 0x9E3779B97F4A7C15ull;
  h = (h ^ k[3]) * 0x9E3779B97F4A7C15ull;
  return size_t(h >> 40) % slots;
}

// Without water the surface is taken to be the bottom of the world rectangle.
double Welt::WaterSurfaceY() const { return m_water ? m_water->GetSurfaceY() : double(m_rect.bottom); }
