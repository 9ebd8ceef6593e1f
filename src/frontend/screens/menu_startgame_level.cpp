// The free-game setup's level half: location, surround, the seed and the preview.
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/screens/menu_startgame.h"
#include "world/level/levelinfo.h"
#include "world/setting/levelsetting.h"
#include "world/setting/settingkatalog.h"

void Menu_StartGame::MakeRandomSeed() { m_seedText = LevelPreview::RandomSeedText(); }

void Menu_StartGame::StepLocation(int32_t delta) {
  if (!m_level) return;
  const int32_t old = m_location;
  m_location =
      LevelPreview::StepLocation(*m_level, m_globals ? m_globals->GetSettingKatalog() : nullptr, old, delta);
  if (m_location != old) UpdateLevelPreview();
}

void Menu_StartGame::UpdateLevelPreview() {
  if (!m_level) return;
  // An empty seed stands for a random one: the field shows the seed the level is built from.
  if (m_seedText.empty()) MakeRandomSeed();
  ++m_previewBuilds;
  // The loading screen shows over the screen as it is; the level takes the seed after that
  // picture, so that the picture shows the seed it is built from.
  std::function<void()> backdrop;
  if (m_scene) backdrop = [this] { m_scene->Render(); };
  m_level->SetSeedFromText(m_seedText);
  m_preview->Build(*m_level, m_loadScreen, backdrop);
}

std::u16string Menu_StartGame::LevelText(int32_t id) const {
  switch (id) {
    case kLocationText: {
      const SettingKatalog* katalog = m_globals ? m_globals->GetSettingKatalog() : nullptr;
      const LevelSetting* setting = katalog && m_location > 0 ? katalog->GetSetting(m_location - 1) : nullptr;
      if (setting) {
        const std::u16string name = Text(setting->GetNameTextId());
        return name.empty() ? setting->GetNameTextId() : name;
      }
      return Text(u"RANDOM_SETTING");
    }
    case kSurroundText:
      return Text(m_level && m_level->invert ? u"SURROUND_INVERTED" : u"SURROUND_NORMAL");
    case kSeedField: {
      const double seconds = m_context && m_context->timer ? m_context->timer->gameTotal : 0.0;
      return TextEntry::WithCursor(m_seedText, m_seedFocus, seconds);
    }
    default:
      return {};
  }
}

bool Menu_StartGame::ClickLevel(int32_t id) {
  switch (id) {
    case kLocationPrev:
    case kLocationNext:
      StepLocation(id == kLocationNext ? 1 : -1);
      return true;
    case kSurroundPrev:
    case kSurroundNext:
      if (m_level) m_level->invert = !m_level->invert;
      UpdateLevelPreview();
      return true;
    case kGenerateFromSeed:
      UpdateLevelPreview();
      return true;
    case kSeedField:
    case kSeedEdit:
      m_seedFocus = true;
      return true;
    case kGenerateRandom:
      MakeRandomSeed();
      UpdateLevelPreview();
      return true;
    default:
      return false;
  }
}

void Menu_StartGame::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state) return;
  // Escape ends typing, or else leads back to the main page as on every other screen.
  if (state->keyboard.WasKeyPressed(kKeyEscape)) {
    if (m_seedFocus)
      m_seedFocus = false;
    else
      SetNextScreen(kMain, 0, 0, true);
    return;
  }
  if (!m_seedFocus) return;
  if (m_seedEntry.Apply(*state, m_seedText) & TextEntry::kSubmitted) UpdateLevelPreview();
}
