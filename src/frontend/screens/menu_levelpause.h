// The pause screen (8): shown over the standing battle, which the post effect "BlurMenu"
// blurs while it shows. The frame timer stands; continue, help, options and the way out of
// the battle (the round is closed unbooked) are its four buttons.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/menu.h"

class MyPostEffectAnimator;

class Menu_LevelPause : public Menu {
 public:
  static constexpr int32_t kRoot = 275;
  static constexpr int32_t kHeadline = 276;
  static constexpr int32_t kContinueButton = 277;
  static constexpr int32_t kOptionsButton = 278;
  static constexpr int32_t kHelpButton = 279;
  static constexpr int32_t kEndButton = 280;

  // Takes its copy of the blur animator from the game's post effects (none without them or
  // without a "BlurMenu" in their data: the pause then shows without a blur).
  explicit Menu_LevelPause(MainMenu* scene);
  ~Menu_LevelPause() override;

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  // The frame timer stands, the blur blends in, the battle stands.
  void Activate() override;
  // The frame timer runs again; the blur blends out only when the battle comes back or is
  // left, so it stays over the battle behind help and options.
  void Deactivate() override;
  // The blur's blend and every active effect go on by the real step, since the game step is
  // 0 while paused; the pause action continues the battle.
  void Update() override;
  void OnLeftButtonDown(const InputState* state) override;

  MyPostEffectAnimator* GetBlurAnimator() const { return m_blurAnimator.get(); }

 private:
  void Continue();

  std::unique_ptr<MyPostEffectAnimator> m_blurAnimator;
  // Left towards the battle or the main page (not help or options): the blur goes then.
  bool m_resumeBattle = false;
};
