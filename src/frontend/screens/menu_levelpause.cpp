// The pause screen (8).
#include "frontend/screens/menu_levelpause.h"

#include "battle/control/steuerungliste.h"
#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_ingame.h"
#include "objects/base/steuerung.h"
#include "posteffects/myposteffect.h"
#include "posteffects/posteffectanimator.h"
#include "posteffects/posteffectlibrary.h"

namespace {

constexpr double kOwn = MenuElementSpec::kOwn;

// Reference positions on the backdrop's panel, in the order the elements are made.
constexpr MenuElementSpec kElements[] = {
    {Menu_LevelPause::kHeadline, u"PAUSEMENU", Menu::kNoSprite, Menu::kNoSprite, 391, 219, 242, 50},
    {Menu_LevelPause::kContinueButton, u"WEITER_BUTTON", kButtonNormal, kButtonNormalM, 407, 299, kOwn, kOwn},
    {Menu_LevelPause::kHelpButton, u"HILFE_BUTTON", kButtonNormal, kButtonNormalM, 407, 356, kOwn, kOwn},
    {Menu_LevelPause::kOptionsButton, u"OPTIONEN_BUTTON", kButtonNormal, kButtonNormalM, 407, 411, kOwn,
     kOwn},
    {Menu_LevelPause::kEndButton, u"BEENDEN_BUTTON", kButtonNormal, kButtonNormalM, 407, 464, kOwn, kOwn},
};
constexpr uint32_t kCentred = kDtCenter | kDtVCenter;

}  // namespace

Menu_LevelPause::Menu_LevelPause(MainMenu* scene) : Menu(kPause, scene) {
  PostEffectLibrary* effects = m_globals ? m_globals->GetPostEffects() : nullptr;
  if (effects) m_blurAnimator = effects->CreateAnimator(u"BlurMenu");
  if (m_blurAnimator) m_blurAnimator->Attach();
}

Menu_LevelPause::~Menu_LevelPause() = default;

void Menu_LevelPause::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgSelectTeamNothingCreated);
  const double bw = backdrop ? backdrop->GetWidth() : layout.width;
  const double bh = backdrop ? backdrop->GetHeight() : layout.height;
  GUIElement* root = MakeElement(kRoot, u"PAUSEMENU", kBgSelectTeamNothingCreated, kNoSprite,
                                 layout.Place(0.0, 0.0, bw, bh), kCentreBoth);
  SetRoot(root);
  AddElements(root, layout, kElements, 210.0, 50.0);
}

void Menu_LevelPause::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  const Rect r = rect->ToCorners();
  DrawElementSprites(element, r);
  const int32_t id = element->GetId().id;
  if (id == kRoot) return;
  const int32_t font =
      id >= kContinueButton && id <= kEndButton ? m_fonts[kFontTextScaled] : m_fonts[kFontButton];
  DrawMenuText(font, Text(element->GetId().text), r, kCentred);
}

void Menu_LevelPause::Activate() {
  Menu::Activate();
  // A press of the pause action that is still held here (the key that opened the pause, or
  // Escape that came back from help or options) continues nothing.
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (Steuerung* control = controls ? controls->GetActive() : nullptr) {
    control->Update();
    control->Consume(Menu_Ingame::kPauseAction, Menu_Ingame::kPauseConsumer);
  }
  if (m_context && m_context->timer) m_context->timer->paused = true;
  if (m_blurAnimator) m_blurAnimator->Activate();
  if (m_scene) m_scene->SetLevelRunning(false);
}

void Menu_LevelPause::Deactivate() {
  Menu::Deactivate();
  if (m_context && m_context->timer) m_context->timer->paused = false;
  if (m_resumeBattle) {
    if (m_blurAnimator) m_blurAnimator->Deactivate();
    m_resumeBattle = false;
  }
}

void Menu_LevelPause::Continue() {
  m_resumeBattle = true;
  SetNextScreen(kIngame, 0, 0, true);
  if (m_scene) m_scene->SetLevelRunning(true);
}

void Menu_LevelPause::Update() {
  Menu::Update();
  const double real = m_context && m_context->timer ? m_context->timer->realStep : 0.0;
  if (m_blurAnimator) m_blurAnimator->Update(&real);
  // The control stands with the battle: it reads the keys here, so that the pause action
  // (the key that opened the pause, once let go and pressed again) continues the battle.
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (Steuerung* control = m_active && controls ? controls->GetActive() : nullptr) {
    control->Update();
    if (control->IsDown(Menu_Ingame::kPauseAction, Menu_Ingame::kPauseConsumer)) {
      control->Consume(Menu_Ingame::kPauseAction, Menu_Ingame::kPauseConsumer);
      Continue();
    }
  }
  // The battle's update steps the active effects while it runs; while it stands, this
  // screen does, with the real step (each effect once a frame either way).
  constexpr uint32_t kLive = Level::kRunning | Level::kRoundStarted;
  const bool battleRuns =
      m_scene && m_scene->GetBattle() && m_scene->GetBattle()->GetLevel().GetState() == kLive;
  PostEffectLibrary* effects = m_globals ? m_globals->GetPostEffects() : nullptr;
  if (battleRuns || !effects) return;
  if (m_fade > 0.0) {
    effects->UpdateActive(real);
  } else if (m_blurAnimator && effects->IsOnActiveList(m_blurAnimator->GetEffect())) {
    // Left for the main page, the blur still blends out and then leaves the list, though
    // neither this screen nor the battle is shown or updated any more.
    m_blurAnimator->GetEffect()->Update(real);
  }
}

void Menu_LevelPause::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  // This screen plays no click sound.
  switch (hit->GetId().id) {
    case kContinueButton:
      Continue();
      break;
    case kOptionsButton:
      m_resumeBattle = false;
      SetNextScreen(kOptions, 0, 0, true);
      break;
    case kHelpButton:
      m_resumeBattle = false;
      SetNextScreen(kHelp, 0, 0, true);
      break;
    case kEndButton:
      // The round is closed unbooked: no wins, losses or unlocks for a battle left here.
      m_resumeBattle = true;
      SetNextScreen(kMain, 0, 0, true);
      if (MenuBattle* battle = m_scene ? m_scene->GetBattle() : nullptr) {
        battle->GetLevel().ReleaseActiveWorm();
        // The battle's display lets the mouse go, as at a round's end.
        battle->EndRound();
      }
      if (m_scene) m_scene->StartSong(false);
      break;
    default:
      break;
  }
}
