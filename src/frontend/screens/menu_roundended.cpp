// The round-ended screen (10).
#include "frontend/screens/menu_roundended.h"

#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/level/levelinfo.h"

namespace {

constexpr double kOwn = MenuElementSpec::kOwn;

constexpr MenuElementSpec kBackRow = {
    Menu_RoundEnded::kBack, u"__ZURÜCK_BUTTON__", kButtonBack, kButtonBackM, 954, 16, kOwn, kOwn};
// After the match settings, in the order the elements are made.
constexpr MenuElementSpec kElements[] = {
    {Menu_RoundEnded::kStartLabel, u"LEVEL_START", Menu::kNoSprite, Menu::kNoSprite, 915, 658, 107, 40},
    {Menu_RoundEnded::kStart, nullptr, kButtonStart, kButtonStartM, 944, 701, kOwn, kOwn},
    {Menu_RoundEnded::kResultLabel, u"AUSWERTUNG", Menu::kNoSprite, Menu::kNoSprite, 350, 583, 310, 40},
    // The game's score, as wide as the statistics under it.
    {Menu_RoundEnded::kHeadline, nullptr, Menu::kNoSprite, Menu::kNoSprite, 153, 620, 704, 36},
};

// The seed is typed as on the free game (an empty seed is a random one, Escape ends
// typing); unlike there, the level stands without the level file, an untranslated setting
// name shows nothing and the seed may run over its field.
MatchSettingsPanel::Options PanelOptions() {
  MatchSettingsPanel::Options options;
  options.generatorId = Menu_RoundEnded::kGeneratorLabel;
  options.propsId = Menu_RoundEnded::kPropsLabel;
  options.settingsId = Menu_RoundEnded::kSettings;
  options.levelWithoutFile = true;
  options.settingKeyForMissingName = false;
  options.seedFieldUnclipped = true;
  return options;
}

constexpr uint32_t kCentred = kDtCenter | kDtVCenter;

}  // namespace

Menu_RoundEnded::Menu_RoundEnded(MainMenu* scene, MyLoadScreen* loadScreen,
                                 std::vector<MatchTeam>* matchTeams)
    : Menu(kRoundEnded, scene),
      m_matchTeams(matchTeams),
      m_level(scene && scene->GetBattle() ? &scene->GetBattle()->GetLevel() : nullptr),
      m_panel(m_globals, m_context, loadScreen,
              scene ? std::function<void()>([this] { m_scene->Render(); }) : nullptr, PanelOptions()) {}

Menu_RoundEnded::~Menu_RoundEnded() = default;

void Menu_RoundEnded::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const double s = m_scale = layout.scale;
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgNextRound);
  const double bw = backdrop ? backdrop->GetWidth() : layout.width;
  const double bh = backdrop ? backdrop->GetHeight() : layout.height;
  GUIElement* root = MakeElement(kRoot, u"NEXT_ROUND_HEADLINE", kBgNextRound, kNoSprite,
                                 layout.Place(0.0, 0.0, bw, bh), kCentreBoth);
  SetRoot(root);
  root->AddChild(MakeElement(kBackRow, layout));
  AddElements(root, layout, m_panel.HeadingRows());
  AddElements(root, layout, m_panel.SettingRows());
  AddElements(root, layout, kElements);
  // The four statistics columns share 704 reference units across the bottom.
  const int32_t top = platform::TruncToInt(659 * s), bottom = top + platform::TruncToInt(64 * s);
  const int32_t width = platform::TruncToInt(704 * s * 0.25);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t x = platform::TruncToInt(153 * s + i * 704 * s * 0.25);
    root->AddChild(MakeElement(kColumn + i, nullptr, kNoSprite, kNoSprite, {x, top, x + width, bottom}));
  }
  m_panel.Place(root->GetRect(), s, m_graphics, m_fonts[kFontTextScaled]);
  ShowSettings(!m_panel.GetFixedLevel());
}

void Menu_RoundEnded::ShowSettings(bool shown) {
  // The rules stay in sight without their buttons; the level's own elements go.
  using P = MatchSettingsPanel;
  for (const int32_t element :
       {P::kTurnMinus, P::kTurnPlus, P::kGravityMinus, P::kGravityPlus, P::kWindMinus, P::kWindPlus})
    SetElementVisible(FindElement(kSettings + element), shown);
  for (int32_t element = P::kLocationLabel; element < P::kSettingCount; ++element)
    SetElementVisible(FindElement(kSettings + element), shown);
}

void Menu_RoundEnded::Activate() {
  Menu::Activate();
  // The first round-ended screen of a game offers the rules the game was set up with and a
  // landscape of its own; later ones of the same game what was chosen here last. A campaign
  // level is played again as it is, by the campaign's rules.
  const int32_t game = m_scene ? m_scene->GetGameCount() : 0;
  if (game != m_game) {
    m_game = game;
    const MatchSetup& setup = m_scene->GetGameSetup();
    m_panel.TakeRules(setup);
    m_panel.FixLevel(setup.campaign ? setup.level : nullptr, Menu_SinglePlayerStart::kLevelSeed);
    ShowSettings(!setup.campaign);
    if (!setup.campaign) MakeRandomSeed();
  } else if (!m_previewMade) {
    MakeRandomSeed();
  }
  m_previewMade = true;
  UpdateLevelPreview();
}

void Menu_RoundEnded::Update() {
  Menu::Update();
  if (m_context && m_context->timer) GetPreview()->Update(m_context->timer->realStep);
}

void Menu_RoundEnded::Start() {
  if (!m_matchTeams || m_matchTeams->size() < 2 || !GetLevelInfo() || !m_scene) return;
  Menu::Deactivate();
  MatchSetup setup;
  if (LevelInfo* fixed = m_panel.GetFixedLevel()) {
    // The campaign's level again, with its rules and the places its slots give the teams.
    setup = m_scene->GetGameSetup();
    fixed->SetSeedFromText(Menu_SinglePlayerStart::kLevelSeed);
    setup.level = fixed;
  } else {
    m_panel.SeededLevel();
    m_panel.FillSetup(setup);
  }
  setup.teams = *m_matchTeams;
  // The next round of the same game: the teams keep their standing and the wins it needs.
  // When it cannot begin the screen stays and says why.
  if (!m_scene->StartLevel(setup, false)) {
    Menu::Activate();
    m_refusal = StartRefusalText();
  }
}

void Menu_RoundEnded::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  m_panel.EndTyping();
  m_refusal.clear();
  switch (hit->GetId().id) {
    case kStart:
      Start();
      break;
    case kBack:
      SetNextScreen(kMain, 0, 0, true);
      if (m_scene) m_scene->StartSong(false);
      break;
    default:
      // Clicks on the labels and values make no sound.
      if (!m_panel.Click(hit->GetId().id)) return;
      break;
  }
  PlayClick();
}

void Menu_RoundEnded::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state) return;
  m_panel.OnKeyDown(*state);
}

std::u16string Menu_RoundEnded::ElementText(int32_t id) const {
  switch (id) {
    case kResultLabel:
      return m_level ? m_level->BuildRoundEndHeadline() : std::u16string();
    case kHeadline:
      return m_level ? platform::FormatText(Text(u"ROUND_END_SCORE"), m_level->BuildScore(),
                                            m_level->GetWinsNeeded())
                     : std::u16string();
    case kColumn:
    case kColumn + 1:
    case kColumn + 2:
    case kColumn + 3:
      return TextLines(m_level ? m_level->BuildRoundEndTable(id - kColumn) : std::u16string());
    default:
      return {};
  }
}

void Menu_RoundEnded::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  Rect r = rect->ToCorners();
  DrawElementSprites(element, r);
  const GUIElementId& eid = element->GetId();
  const int32_t id = eid.id;
  if (id == kRoot) {
    const std::u16string title = Text(u"NEXT_ROUND_HEADLINE");
    DrawLabel(&title, &r);
    GetPreview()->Draw(FadeColour());
    if (!m_refusal.empty()) {
      const Rect panel = GetPreview()->GetPanel();
      const int32_t margin = 12;
      DrawMenuText(m_fonts[kFontSmall], m_refusal,
                   {panel.left + margin, panel.top + margin, panel.right - margin, panel.bottom - margin},
                   kDtCenter | kDtBottom | kDtWordBreak);
    }
    return;
  }
  // The back button is its own sign: its label would cover the arrow.
  if (id == kBack) return;
  const Argb green = kLabelGreen;
  const int32_t second = m_fonts[kFontButton], third = m_fonts[kFontTextScaled], sixth = m_fonts[kFontTiny];
  if (MatchSettingsPanel::Look look; m_panel.LookOf(id, eid.text, look)) {
    DrawMenuText(m_fonts[look.font], look.text, r, look.format, look.green ? &green : nullptr);
    return;
  }
  switch (id) {
    // The band over the statistics names the round's outcome; the game's score under it.
    case kResultLabel:
      DrawMenuText(third, ElementText(id), r, kCentred | kDtNoClip);
      return;
    case kHeadline:
      DrawMenuText(m_fonts[kFontSmall], ElementText(id), r, kCentred | kDtNoClip);
      return;
    case kColumn:
    case kColumn + 2:
      DrawMenuText(sixth, ElementText(id), r, 0, &green);
      return;
    case kColumn + 1:
    case kColumn + 3:
      r.right = platform::TruncToInt(r.right - 30 * m_scale);
      DrawMenuText(sixth, ElementText(id), r, kDtRight);
      return;
    default:
      DrawMenuText(second, eid.text.empty() ? std::u16string() : Text(eid.text), r, kCentred);
      return;
  }
}
