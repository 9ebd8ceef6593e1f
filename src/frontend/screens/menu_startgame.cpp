// The free-game setup (4): its elements, the rules, the start and the drawing.
#include "frontend/screens/menu_startgame.h"

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"
#include "objects/persons/mannschaft.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

// Settings labels that the panel marks as green are drawn in this colour (see the static copy in
// DrawElement).
constexpr Argb kGreen = MatchSettingsPanel::kLabelGreen;
// Default text format for element labels: centred both horizontally and vertically.
constexpr uint32_t kCentred = kDtCenter | kDtVCenter;

constexpr double kOwn = MenuElementSpec::kOwn;
// Where a sprite is not loaded, its element has no size.
constexpr double kMissing = 0.0;

// 131 to 165 in the order of their ids, children of the root.
// Before the match settings: the back button and the teams' headline.
constexpr MenuElementSpec kBackRow = {
    Menu_StartGame::kBack, u"__ZURÜCK_BUTTON__", kButtonBack, kButtonBackM, 954, 16, kOwn, kOwn};
// A text-only row with no sprite, in a fixed 360 by 40 box in layout units.
constexpr MenuElementSpec kTeamsHeadlineRow = {Menu_StartGame::kTeamsHeadline,
                                               u"CHOOSE_TEAMS_HEADLINE",
                                               Menu::kNoSprite,
                                               Menu::kNoSprite,
                                               330,
                                               584,
                                               360,
                                               40};
// After them: the start button and its label.
constexpr MenuElementSpec kStartRows[] = {
    {Menu_StartGame::kStartLabel, u"LEVEL_START", Menu::kNoSprite, Menu::kNoSprite, 915, 658, 107, 40},
    {Menu_StartGame::kStart, nullptr, kButtonStart, kButtonStartM, 944, 701, kOwn, kOwn},
};

// Tells the shared settings panel which of this screen's ids to use for its generator and props
// labels, its rounds row (135) and the rest of its settings (from kSettings). This keeps its
// elements inside this screen's id range, which DrawElement and the click handlers match against.
MatchSettingsPanel::Options PanelOptions() {
  MatchSettingsPanel::Options options;
  options.generatorId = Menu_StartGame::kGeneratorLabel;
  options.propsId = Menu_StartGame::kPropsLabel;
  options.roundsId = Menu_StartGame::kRoundsLabel;
  options.settingsId = Menu_StartGame::kSettings;
  return options;
}

}  // namespace

// m_matchTeams points at this screen's own m_chosenTeams, so choosing teams never touches the
// scene's list until Start copies it over. The panel is given a callback that renders the scene
// only when there is a scene; otherwise it gets none.
Menu_StartGame::Menu_StartGame(MainMenu* scene, MyLoadScreen* loadScreen, std::vector<MatchTeam>* matchTeams)
    : Menu(kFreeGame, scene),
      m_sceneTeams(matchTeams),
      m_matchTeams(&m_chosenTeams),
      m_panel(m_globals, m_context, loadScreen,
              scene ? std::function<void()>([this] { m_scene->Render(); }) : nullptr, PanelOptions()) {}

Menu_StartGame::~Menu_StartGame() = default;

void Menu_StartGame::BuildGUI() {
  // Without graphics the layout is computed for 1024 by 768.
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const double s = layout.scale;
  // The root spans the whole layout, and every other element is added below it.
  GUIElement* root = MakeElement(kRoot, u"START_MULTI_BUTTON", kBgFreiesSpiel, kNoSprite,
                                 layout.Place(0.0, 0.0, layout.width, layout.height), kCentreBoth);
  SetRoot(root);
  // Reports the sprite's size, or 0 by 0 when the sprite is not loaded.
  auto size = [](int32_t sprite, double& w, double& h) {
    const TexturPart* part = GetMenuSpriteNeu(sprite);
    w = part ? part->GetWidth() : kMissing;
    h = part ? part->GetHeight() : kMissing;
  };
  auto make = [&](const MenuElementSpec& row) { return MakeElement(row, layout, kMissing, kMissing); };
  root->AddChild(make(kBackRow));
  // The panel's heading rows go between the back button and the teams headline, and its setting
  // rows go after it. Together with the start rows, this keeps the root's children in id order
  // from 131 to 165.
  AddElements(root, layout, m_panel.HeadingRows(), kMissing, kMissing);
  root->AddChild(make(kTeamsHeadlineRow));
  AddElements(root, layout, m_panel.SettingRows(), kMissing, kMissing);
  AddElements(root, layout, kStartRows, kMissing, kMissing);
  // Runs only once every row is in the root, so the panel lays out its own parts against the
  // finished root at this scale, using the scaled text font.
  m_panel.Place(root->GetRect(), s, m_graphics, GetFont(kFontTextScaled));

  // The six slots.
  double panelW = 0.0, panelH = 0.0;
  // The team panel sprite's size also sizes and places the name labels below each panel. If the
  // sprite is missing, both are 0, so the names sit at 633 with no width.
  size(kPanelTeam, panelW, panelH);
  // Each slot sits 91 layout units right of the previous one: slot 0 at x 239, slot 5 at x 694.
  // Every kind of element gets six consecutive ids (kSlotX + i), which DrawElement's range checks
  // and slot arithmetic rely on.
  for (int32_t i = 0; i < kSlots; ++i) {
    const double x = 239.0 + 91.0 * i;
    // The add button and the slot panel share the same place.
    root->AddChild(make({kSlotAdd + i, nullptr, kButtonAddTeam, kButtonAddTeamM, x, 631, kOwn, kOwn}));
    GUIElement* panel = make({kSlotPanel + i, nullptr, kPanelTeam, kNoSprite, x, 631, kOwn, kOwn});
    panel->AddChild(make({kSlotCountLabel + i, u"LEVEL_PLAYER_COUNT", kNoSprite, kNoSprite, 0, 46, 86, 16}));
    panel->AddChild(make({kSlotCount + i, nullptr, kNoSprite, kNoSprite, 0, 62, 86, 27}));
    panel->AddChild(make({kSlotMinus + i, nullptr, kButtonPrevMini, kButtonPrevMiniM, 12, 60, kOwn, kOwn}));
    panel->AddChild(make({kSlotPlus + i, nullptr, kButtonNextMini, kButtonNextMiniM, 55, 60, kOwn, kOwn}));
    root->AddChild(panel);
    // The remove button sits 72 units right of the panel's left edge and 8 units above its top.
    GUIElement* remove =
        make({kSlotRemove + i, nullptr, kButtonXMini, kButtonXMiniM, x + 72, 623, kOwn, kOwn});
    root->AddChild(remove);
    // The name label starts 2 units below the panel's bottom (631 + panelH + 2) and is as wide as
    // the panel.
    GUIElement* name = make({kSlotName + i, nullptr, kNoSprite, kNoSprite, x, 633 + panelH, panelW, 16});
    root->AddChild(name);
    // These are kept per slot so they can be shown or hidden later without searching the tree.
    m_slotPanels[i] = panel;
    m_slotRemoves[i] = remove;
    m_slotNames[i] = name;
  }

  // The warning bubble, hidden.
  m_bubble = make({kBubble, nullptr, kButtonSpeachBubble, kNoSprite, 667, 513, kOwn, kOwn});
  m_bubble->AddChild(make({kBubbleText, u"CHOOSE_MIN_2_TEAMS", kNoSprite, kNoSprite, 18, 17, 286, 68}));
  root->AddChild(m_bubble);
  // The bubble stays hidden until Start refuses; Update hides it again once the warning time runs
  // out.
  SetElementVisible(m_bubble, false);

  // The team chooser.
  double chooserW = 0.0, chooserH = 0.0;
  // Only the height is used: the list holder is as tall as the chooser's background.
  size(kBgSelectTeam, chooserW, chooserH);
  m_chooser = make({kChooser, nullptr, kBgSelectTeam, kNoSprite, 0, 0, kOwn, kOwn});
  m_listHolder = make({kChooserHolder, nullptr, kNoSprite, kNoSprite, 338, 0, 354, chooserH});
  m_chooser->AddChild(m_listHolder);
  m_chooser->AddChild(make({kChooserClose, nullptr, kButtonXBorder, kButtonXBorderM, 657, 36, kOwn, kOwn}));
  m_listHolder->AddChild(
      make({kChooserHeadline, u"CHOOSE_TEAM_HEADLINE", kNoSprite, kNoSprite, 71, 80, 206, 40}));
  m_listHolder->AddChild(
      make({kChooserEditTeams, u"EDIT_TEAMS", kButtonNormal, kButtonNormalM, 68, 128, kOwn, kOwn}));
  // Cleared so that BuildTeamList runs with no list panel from an earlier build.
  m_listPanel = nullptr;
  BuildTeamList();
  root->AddChild(m_chooser);

  // The window shown instead when the roster is empty.
  m_noTeams = make({kNoTeams, nullptr, kBgSelectTeamNothingCreated, kNoSprite, 0, 0, kOwn, kOwn});
  m_noTeamsHolder = make({kNoTeamsHolder, nullptr, kNoSprite, kNoSprite, 324, 191, 379, 413});
  m_noTeams->AddChild(m_noTeamsHolder);
  m_noTeams->AddChild(make({kNoTeamsClose, nullptr, kButtonXBorder, kButtonXBorderM, 657, 172, kOwn, kOwn}));
  m_noTeamsHolder->AddChild(
      make({kNoTeamsHeadline, u"CHOOSE_TEAM_HEADLINE", kNoSprite, kNoSprite, 71, 30, 206, 40}));
  m_noTeamsHolder->AddChild(
      make({kNoTeamsText, u"CHOOSE_TEAM_NOTHING_CREATED", kNoSprite, kNoSprite, 74, 96, 227, 177}));
  m_noTeamsHolder->AddChild(
      make({kNoTeamsCreate, u"CREATE_TEAMS", kButtonNormal, kButtonNormalM, 83, 282, kOwn, kOwn}));
  root->AddChild(m_noTeams);
  // Both windows start hidden, and EnableRows then sets which slots show for the teams already
  // chosen.
  SetElementVisible(m_chooser, false);
  SetElementVisible(m_noTeams, false);
  EnableRows();
}

void Menu_StartGame::Activate() {
  Menu::Activate();
  // Runs before EnableRows and BuildTeamList so that teams deleted from the roster since the last
  // visit have already left their slots.
  KeepRosterTeams();
  EnableRows();
  BuildTeamList();
  ShowBubble(false);
  m_warningTime = 0.0;
  // A random seed is made only when there is no preview world and no preview has been built yet,
  // which in practice means the first activation. Later visits keep the typed or earlier seed and
  // just rebuild the preview.
  if (!GetPreview()->GetWorld() && GetPreviewBuilds() == 0) MakeRandomSeed();
  UpdateLevelPreview();
}

void Menu_StartGame::Update() {
  Menu::Update();
  // Uses real time, and falls back to 0 when there is no timer, in which case the warning never
  // counts down.
  const double step = m_context && m_context->timer ? m_context->timer->realStep : 0.0;
  GetPreview()->Update(step);
  // The warning bubble stays up for kWarningSeconds of real time. For example, with steps of 0.02
  // s it closes after about 250 updates.
  if (m_warningTime > 0.0) {
    m_warningTime -= step;
    if (m_warningTime <= 0.0) {
      // Clamped to 0 so that GetWarningTime never reports a negative time.
      m_warningTime = 0.0;
      ShowBubble(false);
    }
  }
}

void Menu_StartGame::ShowBubble(bool shown) { SetElementVisible(m_bubble, shown); }

void Menu_StartGame::OnLeftButtonDown(const InputState* state) {
  // Clicks are ignored unless the screen is active, input is enabled and HandleInput accepts the
  // state. A click on no element plays no sound.
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  const int32_t id = hit->GetId().id;
  // Every click on an element ends typing; a click on the seed field starts it again.
  m_panel.EndTyping();
  switch (id) {
    case kBack:
      SetNextScreen(kMain, 0, 0, true);
      break;
    case kStart:
      Start();
      break;
    default:
      // Any id that is not the back or start button is offered to the team half first; only ids it
      // does not claim go to the settings panel.
      if (!ClickTeams(id)) m_panel.Click(id);
      break;
  }
  // The click sound plays for every element hit, even one that neither handler uses.
  PlayClick();
}

void Menu_StartGame::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state) return;
  // Escape ends typing, or else leads back to the main page as on every other screen.
  if (!m_panel.IsSeedFocused() && state->keyboard.WasKeyPressed(kKeyEscape)) {
    SetNextScreen(kMain, 0, 0, true);
    return;
  }
  // Every other key, including Escape while the seed field has the focus, goes to the panel.
  m_panel.OnKeyDown(*state);
}

void Menu_StartGame::Start() {
  // The start is refused with fewer than two teams, no level or no scene. An empty bubble text
  // makes the bubble show its own call for two teams.
  if (m_matchTeams->size() < 2 || !GetLevelInfo() || !m_scene) {
    m_bubbleText.clear();
    ShowBubble(true);
    m_warningTime = kWarningSeconds;
    return;
  }
  // The screen is deactivated before the battle is set up; a refused start reactivates it below.
  Deactivate();
  m_panel.SeededLevel();
  MatchSetup setup;
  // The setup takes a copy of the chosen teams, with none reserved.
  setup.teams = *m_matchTeams;
  setup.reserved = 0;
  // The panel adds its rules and the level to the setup.
  m_panel.FillSetup(setup);
  // The game's teams are the scene's from here: its next rounds play them.
  if (m_sceneTeams) *m_sceneTeams = *m_matchTeams;
  // A battle that cannot be set up leaves the player on this screen, with the teams chosen
  // and the reason in the bubble.
  if (!m_scene->StartLevel(setup, true)) {
    // Only the base activation runs here, not this class's Activate, so the chosen teams, the seed
    // and the preview stay as they were. The scene's team list has already been overwritten by
    // then.
    Menu::Activate();
    m_bubbleText = StartRefusalText();
    ShowBubble(true);
    m_warningTime = kWarningSeconds;
  }
}

void Menu_StartGame::DrawElementSprite(GUIElement* element, const Rect& r, const ColorF& tint,
                                       bool crossFade) {
  const GUIElementId& id = element->GetId();
  const ColorF fade = FadeRect(tint);
  // A cross-fade record is looked up only when crossFade is set and the element has a second
  // (hover) sprite.
  const GUIFadeRecord* record = crossFade && id.value2 >= 0 ? FindFadeRecord(element) : nullptr;
  if (record) {
    DrawSprite(id.value1, r, PackRounded(fade));
    // The hover sprite's alpha is the record's level rounded down to 1/255 steps. For example,
    // level 0.5 gives trunc(127.5) = 127, and 127/255 is about 0.498.
    const float over = float(platform::TruncToInt(255.0 * record->level)) / 255.0f;
    DrawSprite(id.value2, r, PackRounded({fade.r, fade.g, fade.b, fade.a * over}));
    return;
  }
  // Without a fade record, a hovered element switches straight to its hover sprite. With crossFade
  // false, as for the slot panels, the hover sprite is never used.
  const bool hovered = crossFade && element == GetHoveredElement();
  const int32_t sprite = hovered && id.value2 >= 0 ? id.value2 : id.value1;
  // An element with a negative first sprite draws nothing here.
  if (sprite >= 0) DrawSprite(sprite, r, PackRounded(fade));
}

void Menu_StartGame::DrawStyledText(const std::u16string& text, Rect area, int32_t font, uint32_t format,
                                    const Argb* colour, float alphaFactor) {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts || !m_globals || text.empty()) return;
  // The base is the globals' third text style, modulated by the fade colour.
  TextStyle style = TextStyle::Modulate(m_globals->GetTextStyle(2), PackRounded(FadeColour()));
  // A given colour replaces only the first colour (after the rect fade); the second colour, used
  // by the halo and shadow, keeps the style's value.
  if (colour) style.colour = FadeRect(ColorF::FromArgb(*colour));
  style.colour.a *= alphaFactor;
  style.secondColour.a *= alphaFactor;
  const Argb first = style.colour.ToArgb(), second = style.secondColour.ToArgb();
  const int f = GetFont(font);
  // The passes draw in order, halo then shadow, then the text on top, so the text is never
  // covered.
  if (style.flags[0])
    fonts->DrawTextHalo(f, &text, &area, style.parameters[0], int(style.parameters[1]),
                        int(style.parameters[2]), format, second);
  if (style.flags[1]) {
    // The shadow offset is truncated toward zero, so an offset of 1.7 moves the shadow by 1 pixel.
    Rect shadow{area.left + platform::TruncToInt(style.offset.x),
                area.top + platform::TruncToInt(style.offset.y),
                area.right + platform::TruncToInt(style.offset.x),
                area.bottom + platform::TruncToInt(style.offset.y)};
    fonts->DrawText(f, &text, &shadow, format, second);
  }
  fonts->DrawText(f, &text, &area, format, first);
}

std::u16string Menu_StartGame::FitToWidth(const std::u16string& text, int32_t width, int32_t font) const {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts || text.empty()) return text;
  auto measure = [&](const std::u16string& t) {
    Rect r{0, 0, 0, 0};
    fonts->MeasureText(GetFont(font), t.c_str(), &r, kDtCalcRect | kDtSingleLine, 0xFFFFFFFF);
    return r.right - r.left;
  };
  // Text is measured as a single line; text that fits is returned unchanged.
  if (measure(text) <= width) return text;
  std::u16string cut = text;
  // One character is dropped per round until the rest plus "..." fits. For example, if "Abcde..."
  // is too wide but "Abcd..." fits, the result is "Abcd...".
  while (!cut.empty()) {
    cut.pop_back();
    // A surrogate pair goes whole.
    if (!cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF) cut.pop_back();
    if (measure(cut + u"...") <= width) return cut + u"...";
  }
  // When not even one character plus the ellipsis fits, only "..." is returned, even if that is
  // wider than the width.
  return u"...";
}

void Menu_StartGame::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  const int32_t id = element->GetId().id;
  const ColorF white(1.0f, 1.0f, 1.0f, 1.0f);

  // A filled slot's panel: the team's colour and its control, without the hover fade.
  if (id >= kSlotPanel && id < kSlotPanel + kSlots) {
    // For example, id 174 is slot 2's panel.
    const size_t slot = size_t(id - kSlotPanel);
    // An empty slot's panel draws nothing at all, not even its sprite.
    if (slot >= m_matchTeams->size() || !(*m_matchTeams)[slot].team) return;
    const Mannschaft& team = *(*m_matchTeams)[slot].team;
    DrawElementSprite(element, r, ColorF::FromArgb(TeamColour(team)), false);
    // The scale is recomputed from the screen so that icon offsets in layout units match the rest
    // of the layout.
    const double s = ComputeMenuLayout(m_graphics->GetScreenWidth(), m_graphics->GetScreenHeight()).scale;
    int32_t icon = kNoSprite, icon2 = kNoSprite, badge = kNoSprite;
    ControlIcons(team, icon, icon2, badge);
    // Draws the sprite at a layout offset from the panel's top-left corner, scaled by the layout
    // scale and by f; a sprite that is not loaded is skipped.
    auto place = [&](int32_t sprite, double x, double y, double f) {
      const TexturPart* part = GetMenuSpriteNeu(sprite);
      if (!part) return;
      const int32_t left = r.left + platform::TruncToInt(x * s), top = r.top + platform::TruncToInt(y * s);
      DrawSprite(sprite,
                 {left, top, left + platform::TruncToInt(part->GetWidth() * s * f),
                  top + platform::TruncToInt(part->GetHeight() * s * f)},
                 PackRounded(FadeColour()));
    };
    // The control icon is drawn at full size; the strength badge is drawn at 80 percent to its
    // right, only when the team has one.
    place(icon, 4, 4, 1.0);
    if (badge != kNoSprite) place(badge, 50, 4, 0.8);
    return;
  }

  DrawElementSprite(element, r, white, true);
  // The back button is its own sign: its label would cover the arrow.
  if (id == kBack) return;
  // An element's text is looked up only when it has a text key; otherwise it starts empty.
  std::u16string text = element->GetId().text.empty() ? std::u16string() : Text(element->GetId().text);
  int32_t font = kFontButton;
  uint32_t format = kCentred;
  const Argb* colour = nullptr;
  // A static copy is used so that its address can be handed to DrawStyledText.
  static const Argb green = kGreen;
  // The panel's own elements are drawn the way the panel decides, and nothing else is drawn for
  // them.
  if (MatchSettingsPanel::Look look; m_panel.LookOf(id, element->GetId().text, look)) {
    DrawStyledText(look.text, r, look.font, look.format, look.green ? &green : nullptr);
    return;
  }
  switch (id) {
    case kRoot: {
      Rect area = r;
      DrawLabel(&text, &area);
      // The preview is drawn after the root's label, over the background.
      GetPreview()->Draw(FadeColour());
      return;
    }
    case kBubbleText:
      // A refused start says why, in the smaller face: the reason may be long.
      font = m_bubbleText.empty() ? kFontTextScaled : kFontTiny;
      format |= kDtWordBreak;
      if (!m_bubbleText.empty()) text = m_bubbleText;
      break;
    case kNoTeamsText:
      font = kFontTextScaled;
      format = kDtCenter | kDtWordBreak;
      break;
    default:
      // This range covers the count label, count, minus, plus, remove and name ids (178 to 213).
      // Since each kind has six ids, the slot is (id - 178) % 6: plus button id 199 gives 21 % 6 =
      // 3.
      if (id >= kSlotCountLabel && id < kSlotName + kSlots) {
        font = kFontTiny;
        const size_t slot = size_t((id - kSlotCountLabel) % kSlots);
        // Slots past the chosen teams have no entry, so their count and name are empty.
        const MatchTeam* entry = slot < m_matchTeams->size() ? &(*m_matchTeams)[slot] : nullptr;
        if (id >= kSlotCount && id < kSlotCount + kSlots)
          text = entry ? platform::FormatW(u"%d", entry->wormCount) : std::u16string();
        else if (id >= kSlotName && id < kSlotName + kSlots) {
          // Names stay under their own slot: a long one ends in an ellipsis.
          text = entry && entry->team ? FitToWidth(entry->team->GetName(), r.right - r.left, kFontTiny)
                                      : std::u16string();
          // No clipping is applied to the name, which is already cut to the label's width.
          format = kDtCenter | kDtNoClip;
        } else if (id >= kSlotMinus)
          text.clear();
      }
      break;
  }
  // Anything reaching this point is drawn in the button font, centred, unless a case above changed
  // that.
  DrawStyledText(text, r, font, format, colour);
}
