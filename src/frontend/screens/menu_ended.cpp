// The game-ended screen (11).
#include "frontend/screens/menu_ended.h"

#include "battle/control/humansteuerung.h"
#include "battle/control/steuerungliste.h"
#include "battle/level.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "objects/persons/mannschaft.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/level/levelinfo.h"

// The level is looked up once, here, from the scene's battle. It stays null when there is no scene
// or no battle, and Activate then never calls PlayerWon.
Menu_Ended::Menu_Ended(MainMenu* scene)
    : Menu(kGameEnded, scene),
      m_level(scene && scene->GetBattle() ? &scene->GetBattle()->GetLevel() : nullptr) {}

void Menu_Ended::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgLevelEnd);
  const double bw = backdrop ? backdrop->GetWidth() : layout.width;
  const double bh = backdrop ? backdrop->GetHeight() : layout.height;
  GUIElement* root =
      MakeElement(kRoot, u"GAME_ENDED", kBgLevelEnd, kNoSprite, layout.Place(0.0, 0.0, bw, bh), kCentreBoth);
  SetRoot(root);
  // Children are placed relative to the backdrop's corner.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  const double s = layout.scale;
  root->AddChild(MakeElement(kHeadline, u"GAME_ENDED", kNoSprite, kNoSprite, local.Place(391, 219, 242, 50)));
  root->AddChild(MakeElement(kWinnerLine, nullptr, kNoSprite, kNoSprite, local.Place(395, 287, 233, 30)));
  // The table's halves: the products are taken before the truncation, so both halves meet.
  const int32_t top = platform::TruncToInt(327 * s), height = platform::TruncToInt(193 * s);
  const int32_t half = platform::TruncToInt(349 * s * 0.5);
  const int32_t left = platform::TruncToInt(337 * s), middle = platform::TruncToInt(337 * s + 349 * s * 0.5);
  root->AddChild(
      MakeElement(kLeftColumn, nullptr, kNoSprite, kNoSprite, {left, top, left + half, top + height}));
  root->AddChild(
      MakeElement(kRightColumn, nullptr, kNoSprite, kNoSprite, {middle, top, middle + half, top + height}));
  const TexturPart* button = GetMenuSpriteNeu(kButtonNormal);
  root->AddChild(MakeElement(
      kEndButton, u"BEENDEN_BUTTON", kButtonNormal, kButtonNormalM,
      local.Place(407, 535, button ? button->GetWidth() : 210.0, button ? button->GetHeight() : 50.0)));
  // Under the table, in its frame.
  root->AddChild(MakeElement(kScoreLine, nullptr, kNoSprite, kNoSprite, local.Place(337, 490, 349, 30)));
  // What the campaign opened, under the panel.
  root->AddChild(MakeElement(kCampaignLine, nullptr, kNoSprite, kNoSprite, local.Place(315, 608, 394, 30)));
  // The button is kept so Activate can show or hide it. A rebuild after Activate applies the
  // visibility again from m_openedLevel.
  m_nextLevel = MakeElement(
      kNextLevelButton, u"CAMPAIGN_NEXT_LEVEL", kButtonNormal, kButtonNormalM,
      local.Place(407, 644, button ? button->GetWidth() : 210.0, button ? button->GetHeight() : 50.0));
  root->AddChild(m_nextLevel);
  SetElementVisible(m_nextLevel, m_openedLevel >= 0);
}

void Menu_Ended::Activate() {
  Menu::Activate();
  // Both results are reset on every activation so that an earlier campaign win does not carry over
  // to a later game.
  m_openedLevel = -1;
  m_campaignWon = false;
  const MatchSetup* game = m_scene ? &m_scene->GetGameSetup() : nullptr;
  auto* campaign = m_scene ? dynamic_cast<Menu_SinglePlayerStart*>(m_scene->GetScreen(kCampaign)) : nullptr;
  // A level is looked for only when the game is a campaign game with a level, the campaign screen
  // is a Menu_SinglePlayerStart, the battle's level is known and the player won.
  if (game && game->campaign && game->level && campaign && m_level && PlayerWon()) {
    m_openedLevel = campaign->LevelOpenedBy(*game->level);
    // The campaign counts as won only when no level was opened and the finished level lists no
    // unlocks.
    m_campaignWon = m_openedLevel < 0 && game->level->unlocks.empty();
  }
  SetElementVisible(m_nextLevel, m_openedLevel >= 0);
}

bool Menu_Ended::PlayerWon() const {
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (!controls) return false;
  // The first team in the ranking that reached the needed wins and whose control, found by name,
  // is a HumanSteuerung makes this true. Without a control list the result is false.
  for (const Mannschaft* team : m_level->GetRanking())
    if (team->winsThisGame >= m_level->GetWinsNeeded() &&
        dynamic_cast<HumanSteuerung*>(controls->FindByName(team->GetSteuerung())))
      return true;
  return false;
}

std::u16string Menu_Ended::CampaignText() const {
  if (m_openedLevel >= 0)
    return platform::FormatText(Text(u"CAMPAIGN_LEVEL_OPEN"), int32_t(m_openedLevel + 1));
  // When no level was opened and the campaign is not won, the line is empty.
  return m_campaignWon ? Text(u"CAMPAIGN_WON") : std::u16string();
}

void Menu_Ended::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  const Rect r = rect->ToCorners();
  // Sprites are drawn first and the text over them. The winner line, the table and the score are
  // rebuilt from the level on every draw.
  DrawElementSprites(element, r);
  const Argb green = kLabelGreen;
  switch (element->GetId().id) {
    case kHeadline:
      DrawMenuText(m_fonts[kFontButton], Text(u"GAME_ENDED"), r, kDtCenter | kDtVCenter);
      break;
    case kWinnerLine:
      DrawMenuText(m_fonts[kFontSmall], m_level ? m_level->BuildGameEndHeadline() : std::u16string(), r,
                   kDtCenter | kDtVCenter | kDtNoClip);
      break;
    case kLeftColumn:
      // The left column's labels are drawn in green; the right column's values are right-aligned.
      DrawMenuText(m_fonts[kFontTiny], TextLines(m_level ? m_level->BuildGameEndTable(0) : std::u16string()),
                   r, kDtNoClip, &green);
      break;
    case kRightColumn:
      DrawMenuText(m_fonts[kFontTiny], TextLines(m_level ? m_level->BuildGameEndTable(1) : std::u16string()),
                   r, kDtRight | kDtNoClip);
      break;
    case kEndButton:
    case kNextLevelButton:
      DrawMenuText(m_fonts[kFontTextScaled], Text(element->GetId().text), r, kDtCenter | kDtVCenter);
      break;
    case kScoreLine:
      // Without a level the score line draws nothing.
      if (m_level)
        DrawMenuText(m_fonts[kFontTiny], platform::FormatText(Text(u"GAME_END_SCORE"), m_level->BuildScore()),
                     r, kDtCenter | kDtVCenter | kDtNoClip);
      break;
    case kCampaignLine:
      DrawMenuText(m_fonts[kFontTextScaled], CampaignText(), r, kDtCenter | kDtVCenter | kDtNoClip, &green);
      break;
    default:
      break;
  }
}

void Menu_Ended::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  if (hit->GetId().id == kEndButton) {
    SetNextScreen(kMain, 0, 0, true);
  } else if (hit->GetId().id == kNextLevelButton && m_openedLevel >= 0) {
    if (auto* campaign =
            dynamic_cast<Menu_SinglePlayerStart*>(m_scene ? m_scene->GetScreen(kCampaign) : nullptr))
      campaign->SelectLevel(m_openedLevel);
    SetNextScreen(kCampaign, 0, 0, true);
  } else {
    // Any other hit returns before the song and the click.
    return;
  }
  if (m_scene) m_scene->StartSong(false);
  PlayClick();
}
