// The post-effect library: templates, copies by name, the active list and the frame chain.
#include "posteffects/posteffectlibrary.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "posteffects/mype_effectcombination.h"
#include "posteffects/mype_kinds.h"
#include "posteffects/myposteffect.h"
#include "posteffects/posteffectanimator.h"
#include "posteffects/posteffectinstance.h"
#include "posteffects/posteffectscene.h"

namespace {

constexpr uint32_t kCaptureClear = 0xFF808080;

template <typename List>
auto FindLastNamed(const List& list, const std::u16string* name) -> decltype(list.front().get()) {
  if (!name) return nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->GetName() == *name) return it->get();
  return nullptr;
}

}  // namespace

PostEffectLibrary::PostEffectLibrary(APIContext* context)
    : m_context(context ? context : APIContext::Get()),
      m_renderData(m_context->graphics),
      m_finishing(m_context->graphics) {}

PostEffectLibrary::~PostEffectLibrary() {
  StopLevelEffects();
  // An effect may stand on the list more than once; it is deleted once.
  std::unordered_set<MyPostEffect*> deleted;
  std::vector<MyPostEffect*> listed;
  listed.swap(m_active);
  for (MyPostEffect* effect : listed)
    if (deleted.insert(effect).second) delete effect;
  m_effects.clear();
  m_animators.clear();
  m_instances.clear();
}

void PostEffectLibrary::Load(const KVNode* root, const DataArchive* archive) {
  if (!root) return;
  m_finishing.SetArchive(archive);
  using EffectMaker = std::unique_ptr<MyPostEffect> (*)(const KVNode*, const DataArchive*, APIContext*);
  struct EffectSection {
    const char16_t* name;
    EffectMaker make;
  };
#define KRUMBOLT_EFFECT_SECTION(section, Kind)                                                           \
  EffectSection {                                                                                        \
    section, [](const KVNode* n, const DataArchive* a, APIContext* c) -> std::unique_ptr<MyPostEffect> { \
      return std::make_unique<Kind>(n, a, c);                                                            \
    }                                                                                                    \
  }
  const EffectSection effectSections[] = {
      KRUMBOLT_EFFECT_SECTION(u"POST_EFFECT", MyPostEffect),
      KRUMBOLT_EFFECT_SECTION(u"PE_COMBINATION", MyPE_EffectCombination),
      KRUMBOLT_EFFECT_SECTION(u"PE_WOBBLE", MyPE_Wobble),
      KRUMBOLT_EFFECT_SECTION(u"PE_BRIGHT", MyPE_Bright),
      KRUMBOLT_EFFECT_SECTION(u"PE_BLUR_BLOOM", MyPE_BlurBloom),
      KRUMBOLT_EFFECT_SECTION(u"PE_BLOOM_COMBINE", MyPE_BloomCombine),
      KRUMBOLT_EFFECT_SECTION(u"PE_SATURATE", MyPE_Saturate),
      KRUMBOLT_EFFECT_SECTION(u"PE_LIGHT", MyPE_Light),
      KRUMBOLT_EFFECT_SECTION(u"PE_SCATTER", MyPE_Scatter),
      KRUMBOLT_EFFECT_SECTION(u"PE_DOF", MyPE_DOF),
  };
#undef KRUMBOLT_EFFECT_SECTION
  for (const EffectSection& section : effectSections)
    for (unsigned i = 0, n = root->CountChildren(section.name); i < n; ++i) {
      m_effects.push_back(section.make(root->GetChild(i, section.name), archive, m_context));
      m_effects.back()->SetRenderExtraListe(m_renderExtras);
    }

  using AnimatorMaker = std::unique_ptr<MyPostEffectAnimator> (*)(const KVNode*, PostEffectLibrary*);
  struct AnimatorSection {
    const char16_t* name;
    AnimatorMaker make;
  };
#define KRUMBOLT_ANIMATOR_SECTION(section, Kind)                                                  \
  AnimatorSection {                                                                               \
    section, [](const KVNode* n, PostEffectLibrary* l) -> std::unique_ptr<MyPostEffectAnimator> { \
      return std::make_unique<Kind>(n, l);                                                        \
    }                                                                                             \
  }
  const AnimatorSection animatorSections[] = {
      KRUMBOLT_ANIMATOR_SECTION(u"PEA_LIGHT", PEA_Light),
      KRUMBOLT_ANIMATOR_SECTION(u"PEA_SATURATE", PEA_Saturate),
      KRUMBOLT_ANIMATOR_SECTION(u"PEA_WOBBLE", PEA_Wobble),
      KRUMBOLT_ANIMATOR_SECTION(u"PEA_SCALING", PEA_Scaling),
      KRUMBOLT_ANIMATOR_SECTION(u"PEA_BLUR", PEA_Blur),
  };
#undef KRUMBOLT_ANIMATOR_SECTION
  for (const AnimatorSection& section : animatorSections)
    for (unsigned i = 0, n = root->CountChildren(section.name); i < n; ++i)
      m_animators.push_back(section.make(root->GetChild(i, section.name), this));

  for (unsigned i = 0, n = root->CountChildren(u"POSTEFFECT_INSTANZ"); i < n; ++i)
    m_instances.push_back(
        std::make_unique<PostEffectInstance>(root->GetChild(i, u"POSTEFFECT_INSTANZ"), this));

  const KVNode* active = root->GetChild(0, u"ACTIVE_POSTEFFECTS");
  if (!active) return;
  for (unsigned i = 0; i < active->GetValueCount(); ++i) {
    const std::u16string name = active->GetValue(i)->Text();
    if (std::unique_ptr<MyPostEffect> effect = CreateEffect(&name)) ActivateEffect(effect.release());
  }
}

std::unique_ptr<MyPostEffect> PostEffectLibrary::CreateEffect(const std::u16string* name) const {
  const MyPostEffect* found = FindLastNamed(m_effects, name);
  return found ? found->Clone() : nullptr;
}

std::unique_ptr<MyPostEffectAnimator> PostEffectLibrary::CreateAnimator(const std::u16string* name) const {
  const MyPostEffectAnimator* found = FindLastNamed(m_animators, name);
  return found ? found->Clone() : nullptr;
}

std::unique_ptr<PostEffectInstance> PostEffectLibrary::CreateInstance(const std::u16string* name) const {
  const PostEffectInstance* found = FindLastNamed(m_instances, name);
  return found ? found->Clone() : nullptr;
}

std::unique_ptr<MyPostEffect> PostEffectLibrary::CreateEffect(const std::u16string& name) const {
  return CreateEffect(&name);
}
std::unique_ptr<MyPostEffectAnimator> PostEffectLibrary::CreateAnimator(const std::u16string& name) const {
  return CreateAnimator(&name);
}
std::unique_ptr<PostEffectInstance> PostEffectLibrary::CreateInstance(const std::u16string& name) const {
  return CreateInstance(&name);
}

void PostEffectLibrary::ActivateEffect(MyPostEffect* effect) {
  if (!effect) return;
  if (effect->NeedsCreate()) {
    effect->SetLibrary(this);
    effect->Create();
  }
  m_active.push_back(effect);
}

void PostEffectLibrary::DeactivateEffect(MyPostEffect* effect) {
  for (size_t i = m_active.size(); i-- > 0;)
    if (m_active[i] == effect) m_active.erase(m_active.begin() + std::ptrdiff_t(i));
}

bool PostEffectLibrary::IsOnActiveList(const MyPostEffect* effect) const {
  return std::find(m_active.begin(), m_active.end(), effect) != m_active.end();
}

void PostEffectLibrary::UpdateActive(double dt) {
  // Each effect once, however often it stands on the list: its blends take the time they
  // were given.
  // The list is short: the effects stepped are looked up in a plain list, kept from frame
  // to frame (a step that comes back here finds it taken and makes its own).
  std::vector<MyPostEffect*> stepped = std::move(m_stepped);
  stepped.clear();
  for (size_t i = m_active.size(); i-- > 0;) {
    MyPostEffect* effect = m_active[i];
    if (std::find(stepped.begin(), stepped.end(), effect) != stepped.end()) continue;
    stepped.push_back(effect);
    effect->Update(dt);
  }
  m_stepped = std::move(stepped);
}

bool PostEffectLibrary::RenderLevelExtra(const std::u16string& name) {
  return m_scene ? m_scene->RenderForEffect(name) : false;
}

std::vector<float> PostEffectLibrary::DrawnState() const {
  std::vector<float> state;
  state.reserve(16 * m_active.size() + 8);
  state.push_back(float(m_renderData.Width()));
  state.push_back(float(m_renderData.Height()));
  state.push_back(m_renderData.scaleX);
  state.push_back(m_renderData.scaleY);
  state.push_back(m_finishing.IsEnabled() ? 1.0f : 0.0f);
  state.push_back(float(m_active.size()));
  for (const MyPostEffect* effect : m_active) effect->AppendDrawnState(state);
  return state;
}

bool PostEffectLibrary::KeyInPicture(std::u16string& extra, float& clearKey) const {
  if (!m_capturing) return false;
  for (const MyPostEffect* effect : m_active) {
    if (!effect->IsEnabled()) continue;
    const auto* combination = dynamic_cast<const MyPE_EffectCombination*>(effect);
    const size_t count = combination ? combination->ChildCount() : 1;
    for (size_t i = 0; i < count; ++i) {
      const MyPostEffect* child = combination ? combination->GetChild(i) : effect;
      if (!child || !child->ExtraInPicture() || !child->IsEnabled()) continue;
      extra = child->GetRenderExtraName();
      clearKey = float((child->GetClearColour() >> 16) & 0xFF) / 255.0f;
      return true;
    }
  }
  return false;
}

bool PostEffectLibrary::DepthOfField(float& focal, float& blur) const {
  if (!m_dof || !m_dof->IsEnabled() || !IsOnActiveList(m_dof)) return false;
  const MyPE_DOF* dof = m_dof->FindDOF();
  if (!dof || !dof->IsEnabled()) return false;
  focal = dof->ParamF_1();
  blur = dof->ParamF_2();
  return true;
}

void PostEffectLibrary::RenderActive(std::optional<uint32_t> background, bool sceneStands) {
  APIGraphics* graphics = m_context->graphics;
  platform::GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
  m_stillShown = false;
  if (!device) return;
  // A standing scene: the picture kept from the last frame that ran the chain, where every
  // number the chain draws from is the same (a pause screen's blur still fading in is not).
  const bool toScreen = device->RenderTarget() == nullptr;
  std::vector<float> state;
  if (sceneStands && toScreen && m_scene && m_renderData.HasOriginal() && !m_active.empty()) {
    state = DrawnState();
    // The list itself as well as the numbers: two effects of one kind trading places draw a
    // different picture.
    if (m_still.valid && m_still.org == m_renderData.Org() &&
        m_still.generation == m_renderData.Generation() && m_still.list == m_active &&
        m_still.state == state && device->CopyToBackBuffer(m_renderData.Org())) {
      if (m_still.keys) device->ShowOpaque();
      m_stillShown = true;
      m_renderData.NoteStep(std::u16string(), "kept picture to screen");
      return;
    }
  } else {
    sceneStands = false;
  }
  m_still.valid = false;
  // The keys the picture carried were for the effects: the screen's picture is opaque. The
  // back buffer's alpha is made so only where something looks at it; another target's now.
  auto opaque = [&](bool keys) {
    if (!keys) return;
    if (!device->RenderTarget())
      device->ShowOpaque();
    else
      device->Clear(platform::kClearAlpha, 0xFF000000u, 1.0f, 0);
  };
  // The caller's target, cleared where the finished picture will not be copied over it whole.
  auto clearCallers = [&] {
    if (background) device->Clear(platform::kClearTarget, *background, 1.0f, 0);
  };
  if (!m_scene) {
    clearCallers();
    return;
  }
  platform::Texture* kept = device->RenderTarget();
  // A picture captured anew and handed to the screen: the device may have ORG drawn where the
  // back buffer's picture lies, so that the two hold one screen of memory between them. Only
  // where the last frame's finishing pass laid its step over ORG in place: a pass over a whole
  // target reads ORG as it draws into the back buffer, and lent, it would need the chain's two
  // screen-sized working pictures instead.
  const bool lent = !kept && !sceneStands && m_finishing.FinishedLaid() && m_renderData.HasOriginal() &&
                    device->LendBackBuffer(m_renderData.Org());
  if (!m_renderData.HasOriginal() || !device->SetRenderTarget(m_renderData.Org())) {
    // Without its targets (never made, or refused now) the chain cannot run: the scene is
    // drawn as it is, where the caller draws.
    clearCallers();
    if (device->BeginScene()) {
      m_scene->RenderPass();
      device->EndScene();
    }
    return;
  }
  device->BeginScene();
  m_capturing = true;
  // Where an effect reads keys from the picture's alpha, what nothing covers has the key of
  // its clear colour.
  std::u16string keyExtra;
  float clearKey = 0.0f;
  const bool keys = KeyInPicture(keyExtra, clearKey);
  const uint32_t clearAlpha =
      keys ? uint32_t(std::lround(clearKey * 255.0f)) << 24 : kCaptureClear & 0xFF000000u;
  // Nothing the scene draws tests depth or stencil: clearing them would only cost a software
  // rasteriser two more screens of memory. A scene that lays its own picture over all of the
  // target first leaves nothing of a clear.
  if (!m_scene->CoversWholePicture())
    device->Clear(platform::kClearTarget, (kCaptureClear & 0x00FFFFFFu) | clearAlpha, 1.0f, 0);
  m_scene->RenderPass();
  m_capturing = false;
  device->SetAlphaKey(platform::GraphicsDevice::kAlphaAsDrawn);
  device->EndScene();
  static const std::u16string kChain;
  m_renderData.NoteStep(kChain, "capture");
  // A standing scene's finished picture stays in ORG for the frames after this one.
  const bool shown = RunChain(!kept && !sceneStands && !lent);
  device->SetRenderTarget(kept);
  if (shown) {
    opaque(keys);
    return;
  }
  if (sceneStands) {
    m_still.valid = true;
    m_still.org = m_renderData.Org();
    m_still.generation = m_renderData.Generation();
    m_still.list = m_active;
    m_still.state = std::move(state);
    m_still.keys = keys;
  }
  // The finished picture covers the back buffer pixel for pixel: a copy, where the device
  // can make one, does what drawing it unblended does. Unless the scene stands, the next
  // frame draws ORG anew: the device may hand its storage over instead.
  if (!kept && (sceneStands ? device->CopyToBackBuffer(m_renderData.Org())
                            : device->MoveToBackBuffer(m_renderData.Org()))) {
    opaque(keys);
    m_renderData.NoteStep(kChain, "to screen");
    return;
  }
  clearCallers();
  device->BeginScene();
  if (SpriteRenderer* sprites = graphics->GetSpriteRenderer(); sprites && Succeeded(sprites->Begin(0))) {
    const Rect& screen = graphics->GetScreenRect();
    sprites->DrawRect(m_renderData.Org(), &screen, &screen, SpriteRenderer::kStretch,
                      SpriteRenderer::kStretch, 0xFFFFFFFF);
    sprites->End();
  }
  opaque(keys);
  device->EndScene();
  m_renderData.NoteStep(kChain, "to screen");
}

void PostEffectLibrary::RenderChain() {
  m_still.valid = false;
  RunChain(false);
}

bool PostEffectLibrary::RunChain(bool toBackBuffer) {
  APIGraphics* graphics = m_context->graphics;
  platform::GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
  if (!device || m_active.empty() || !m_renderData.HasOriginal()) return false;
  platform::Texture* kept = device->RenderTarget();
  if (m_renderData.scaleX != 1.0f || m_renderData.scaleY != 1.0f) {
    m_renderData.ResetQuad();
    m_renderData.UploadQuad();
  }
  // The finishing pass reads the captured picture where it lies; the effects one by one read
  // it from SOURCE.
  bool shown = false;
  // One by one the effects draw at the screen's size: without the screen-sized SOURCE and WORK
  // the captured picture stays as it is.
  if (!m_finishing.Run(m_active, m_renderData, toBackBuffer ? &shown : nullptr) &&
      m_renderData.UseScreenSized()) {
    device->CopyRenderTarget(m_renderData.Org(), m_renderData.Source());
    const size_t count = m_active.size();
    for (size_t i = 0; i < count && i < m_active.size(); ++i) {
      m_chainIndex = int32_t(i);
      m_active[i]->Render(m_renderData);
    }
  }
  device->SetRenderTarget(kept);
  return shown;
}

void PostEffectLibrary::StopLevelEffects() {
  m_levelEffects.Clear();
  // Another level draws other effects: they start from all their detail.
  m_stepDown.Reset();
  for (MyPostEffect* effect : {m_scatter, static_cast<MyPostEffect*>(m_dof)}) {
    DeactivateEffect(effect);
    delete effect;
  }
  m_scatter = nullptr;
  m_dof = nullptr;
}

bool PostEffectLibrary::StartLevelEffect(const SettingPostEffect& entry) { return m_levelEffects.Add(entry); }

bool PostEffectLibrary::StartScatter(const std::u16string& name, const platform::Vector2& sun) {
  std::unique_ptr<MyPostEffect> effect = CreateEffect(&name);
  MyPostEffect* rays = dynamic_cast<MyPE_Scatter*>(effect.get());
  if (auto* combination = dynamic_cast<MyPE_EffectCombination*>(effect.get())) {
    // Rays scattered at a reduced size by one child and laid over the picture by the next:
    // the sun belongs to the scattering child.
    combination->SetLibrary(this);
    combination->Create();
    rays = combination->FindScatter();
  }
  if (!rays) return false;
  DeactivateEffect(m_scatter);
  delete m_scatter;
  m_scatter = effect.release();
  ActivateEffect(m_scatter);
  rays->CallSetParamV4_1({sun.x, sun.y, 0.0f, 0.0f}, nullptr);
  return true;
}

bool PostEffectLibrary::StartDepthOfField(const std::u16string& name) {
  std::unique_ptr<MyPostEffect> effect = CreateEffect(&name);
  auto* combination = dynamic_cast<MyPE_EffectCombination*>(effect.get());
  if (!combination) return false;
  combination->SetLibrary(this);
  combination->Create();
  if (!combination->FindDOF()) return false;
  DeactivateEffect(m_dof);
  delete m_dof;
  m_dof = combination;
  effect.release();
  ActivateEffect(m_dof);
  return true;
}

void PostEffectLibrary::SetFocalPlane(float value) {
  if (MyPE_DOF* dof = m_dof ? m_dof->FindDOF() : nullptr) dof->CallSetParamF_2(value, nullptr);
}
