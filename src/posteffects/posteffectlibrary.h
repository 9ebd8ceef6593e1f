// The one manager of post effects, made by the game-wide object once the graphics device
// exists and kept for the whole run. It reads "PostEffects.efx" into templates of effects,
// animators and instances and hands out copies by name (the section read last wins); it
// keeps the active list, the effects that run over the scene's picture every frame in
// order; and it owns the frame chain's render data. While the list is not empty the scene
// is drawn through RenderActive; otherwise the scene is drawn directly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posteffects/cameraeffects.h"
#include "posteffects/effectstepdown.h"
#include "posteffects/finishingpass.h"
#include "posteffects/leveleffects.h"
#include "posteffects/myposteffectrenderdata.h"

class APIContext;
class DataArchive;
class KVNode;
class MyPE_DOF;
class MyPE_EffectCombination;
class MyPostEffect;
class MyPostEffectAnimator;
class PostEffectInstance;
class PostEffectScene;
class RenderExtraListe;

// It also answers the camera: the level's effects, its light rays and its depth of field,
// which the library keeps on the list and deletes when the camera stops them.
class PostEffectLibrary : public CameraEffects {
 public:
  // Without a context the process-wide one is used. The render data is made at once.
  explicit PostEffectLibrary(APIContext* context = nullptr);
  // Deletes every effect still on the active list (each once), then the templates.
  ~PostEffectLibrary() override;
  PostEffectLibrary(const PostEffectLibrary&) = delete;
  PostEffectLibrary& operator=(const PostEffectLibrary&) = delete;

  // Reads the templates kind by kind in the fixed section order, then switches on the
  // effects "ACTIVE_POSTEFFECTS" names. Effect files are read from `archive` later.
  void Load(const KVNode* root, const DataArchive* archive);
  // The render extras the effects read from now on look at (see MyPostEffect).
  void SetRenderExtraListe(const RenderExtraListe* extras) { m_renderExtras = extras; }

  // A new copy of the template of that name (searched from the last), owned by the caller;
  // null for no name or no template.
  std::unique_ptr<MyPostEffect> CreateEffect(const std::u16string* name) const;
  std::unique_ptr<MyPostEffect> CreateEffect(const std::u16string& name) const;
  std::unique_ptr<MyPostEffectAnimator> CreateAnimator(const std::u16string* name) const;
  std::unique_ptr<MyPostEffectAnimator> CreateAnimator(const std::u16string& name) const;
  std::unique_ptr<PostEffectInstance> CreateInstance(const std::u16string* name) const;
  std::unique_ptr<PostEffectInstance> CreateInstance(const std::u16string& name) const;

  // Attaches and creates the effect when it needs it, then appends it to the active list
  // (again, if it is there already). While listed the library owns it: it deletes what is
  // still listed at its end.
  void ActivateEffect(MyPostEffect* effect);
  // Takes every occurrence off the list; the caller owns the effect again.
  void DeactivateEffect(MyPostEffect* effect);
  bool HasActiveEffects() const { return !m_active.empty(); }
  bool IsOnActiveList(const MyPostEffect* effect) const;
  const std::vector<MyPostEffect*>& GetActiveList() const { return m_active; }
  // Steps every listed effect once by dt, from the last to the first (the battle's update
  // with the game step, the pause screen with the real step).
  void UpdateActive(double dt);

  // The scene whose picture RenderActive captures; null for none.
  void SetLevel(PostEffectScene* scene) { m_scene = scene; }
  PostEffectScene* GetLevel() const { return m_scene; }
  // Captures the scene into ORG, runs every listed effect in order and draws the finished
  // picture over the whole screen (drawn there by the finishing pass itself when the screen
  // is the back buffer, ORG then left as captured). Call outside any begun scene; the caller
  // draws its overlay afterwards.
  // Given a background, the caller leaves its target as the last frame left it: the finished
  // picture copied over it covers every pixel, and where the chain cannot copy it (or cannot
  // run) the target is cleared to the background first.
  // With `sceneStands` the caller says its scene draws the same picture as last frame (a
  // paused battle, nothing moving): while the listed effects draw from the same numbers too,
  // the finished picture kept from the frame that last ran the chain is copied to the screen
  // again instead of capturing the scene and running the chain (see StillPictureShown).
  void RenderActive(std::optional<uint32_t> background = std::nullopt, bool sceneStands = false);
  // While RenderActive captures the scene for an active effect that reads a render extra's
  // keys from the picture's alpha (EXTRA_IN_PICTURE): the extra's name and the key where
  // nothing is drawn (its clear colour's red, 0 .. 1); false otherwise. The scene writes the
  // keys as it draws.
  bool KeyInPicture(std::u16string& extra, float& clearKey) const;
  // The level's depth of field while it runs: its focal plane and blur amount (the share of
  // the blurred picture at a key is |key - focal| times the blur, at most 1).
  bool DepthOfField(float& focal, float& blur) const;
  // Whether the last RenderActive showed the kept picture without drawing the scene.
  bool StillPictureShown() const { return m_stillShown; }
  // The chain alone: every listed effect over the picture captured in ORG, through the
  // finishing pass where the list allows it, the finished picture left in ORG.
  void RenderChain();
  FinishingPass& GetFinishingPass() { return m_finishing; }
  // The scene draws the render extra of this name into the current target.
  bool RenderLevelExtra(const std::u16string& name);
  // The effects step down on their own while the frames drawn through them run long, and
  // back up when there is room (see EffectStepDown): the caller tells the time of each frame
  // of a running scene and the part of it the frame took to make. A frame that stands, or one
  // after frames without the chain, starts the windows again.
  void NoteFrameTime(double seconds, double busy) { m_stepDown.Feed(seconds, busy); }
  EffectStepDown& GetStepDown() { return m_stepDown; }
  // The step the effects and the scene draw at now: 0 all their detail; at 1 the
  // background the depth of field blurs at a quarter of the size wherever it would be at half.
  int32_t DrawStep() const { return m_stepDown.Step(); }
  // The index of the effect RenderActive is running.
  int32_t GetChainIndex() const { return m_chainIndex; }

  // What the camera asks at level start and every frame.
  void StopLevelEffects() override;
  bool StartLevelEffect(const SettingPostEffect& entry) override;
  bool StartScatter(const std::u16string& name, const platform::Vector2& sun) override;
  bool StartDepthOfField(const std::u16string& name) override;
  // The depth of field's blur amount (its second float), at once.
  void SetFocalPlane(float value) override;
  const LevelEffects& GetLevelEffects() const { return m_levelEffects; }
  MyPostEffect* GetScatter() const { return m_scatter; }
  MyPE_EffectCombination* GetDepthOfField() const { return m_dof; }

  MyPostEffectRenderData& GetRenderData() { return m_renderData; }
  size_t EffectTemplateCount() const { return m_effects.size(); }
  size_t AnimatorTemplateCount() const { return m_animators.size(); }
  size_t InstanceTemplateCount() const { return m_instances.size(); }
  const MyPostEffect* GetEffectTemplate(size_t index) const {
    return index < m_effects.size() ? m_effects[index].get() : nullptr;
  }

 private:
  // RenderChain; with `toBackBuffer`, the finishing pass may draw the finished picture
  // straight into the back buffer: true when it did (ORG then holds the captured picture).
  bool RunChain(bool toBackBuffer);
  // The numbers the listed effects draw from this frame, in list order, with the targets'
  // size: the same list with equal numbers over a standing scene gives the same finished
  // picture.
  std::vector<float> DrawnState() const;
  // The finished picture of a standing scene, kept in ORG: valid while nothing else has
  // drawn into the chain's targets since (any other chain run or device reset forgets it).
  struct StillPicture {
    bool valid = false;
    const platform::Texture* org = nullptr;
    uint32_t generation = 0;
    std::vector<MyPostEffect*> list;
    std::vector<float> state;
    bool keys = false;  // the picture carries the depth of field's keys in its alpha
  };
  StillPicture m_still;
  bool m_stillShown = false;
  bool m_capturing = false;
  std::vector<MyPostEffect*> m_active;
  std::vector<MyPostEffect*> m_stepped;
  std::vector<std::unique_ptr<MyPostEffect>> m_effects;
  std::vector<std::unique_ptr<MyPostEffectAnimator>> m_animators;
  std::vector<std::unique_ptr<PostEffectInstance>> m_instances;
  int32_t m_chainIndex = 0;
  APIContext* m_context;
  const RenderExtraListe* m_renderExtras = nullptr;
  PostEffectScene* m_scene = nullptr;
  MyPostEffectRenderData m_renderData;
  FinishingPass m_finishing;
  LevelEffects m_levelEffects{this};
  MyPostEffect* m_scatter = nullptr;
  MyPE_EffectCombination* m_dof = nullptr;
  EffectStepDown m_stepDown;
};
