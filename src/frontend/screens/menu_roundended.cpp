// The round-ended screen (10).
#include "frontend/screens/menu_roundended.h"

#include <algorithm>

#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/level/levelinfo.h"
#include "world/setting/levelsetting.h"
#include "world/setting/settingkatalog.h"

namespace {

constexpr double kOwn = -1.0;  // the sprite's own width or height

struct ElementSpec {
  int32_t id;
  const char16_t* key;
  int32_t sprite, hover;
  double x, y, w, h;
};

// Reference positions on the backdrop, in the order the elements are made.
constexpr ElementSpec kElements[] = {
    {Menu_RoundEnded::kBack, u"__ZURÜCK_BUTTON__", kButtonBack, kButtonBackM, 954, 16, kOwn, kOwn},
    {240, u"LEVEL_GENERATOR", Menu::kNoSprite, Menu::kNoSprite, 300, 75, 240, 40},
    {Menu_RoundEnded::kPropsLabel, u"LEVEL_PROPS", Menu::kNoSprite, Menu::kNoSprite, 640, 115, 240, 55},
    {242, u"LEVEL_ACTION_TIME", Menu::kNoSprite, Menu::kNoSprite, 640, 265, 240, 25},
    {Menu_RoundEnded::kTurnValue, nullptr, Menu::kNoSprite, Menu::kNoSprite, 691, 295, 130, 30},
    {Menu_RoundEnded::kTurnMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 292, kOwn, kOwn},
    {Menu_RoundEnded::kTurnPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 292, kOwn, kOwn},
    {246, u"LEVEL_GRAVITATION", Menu::kNoSprite, Menu::kNoSprite, 640, 345, 240, 25},
    {Menu_RoundEnded::kGravityValue, nullptr, Menu::kNoSprite, Menu::kNoSprite, 691, 378, 130, 30},
    {Menu_RoundEnded::kGravityMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 375, kOwn, kOwn},
    {Menu_RoundEnded::kGravityPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 375, kOwn, kOwn},
    {250, u"LEVEL_WIND_STRENGTH", Menu::kNoSprite, Menu::kNoSprite, 640, 430, 240, 25},
    {Menu_RoundEnded::kWindValue, nullptr, Menu::kNoSprite, Menu::kNoSprite, 691, 461, 130, 30},
    {Menu_RoundEnded::kWindMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 458, kOwn, kOwn},
    {Menu_RoundEnded::kWindPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 458, kOwn, kOwn},
    {254, u"LEVEL_LOCATION", Menu::kNoSprite, Menu::kNoSprite, 133, 504, 240, 25},
    {Menu_RoundEnded::kLocationValue, nullptr, Menu::kNoSprite, Menu::kNoSprite, 187, 537, 130, 30},
    {Menu_RoundEnded::kLocationPrev, nullptr, kButtonPrev, kButtonPrevM, 137, 528, kOwn, kOwn},
    {Menu_RoundEnded::kLocationNext, nullptr, kButtonNext, kButtonNextM, 328, 528, kOwn, kOwn},
    {258, u"LEVEL_SURROUND", Menu::kNoSprite, Menu::kNoSprite, 400, 504, 240, 25},
    {Menu_RoundEnded::kSurroundValue, nullptr, Menu::kNoSprite, Menu::kNoSprite, 455, 537, 130, 30},
    {Menu_RoundEnded::kSurroundPrev, nullptr, kButtonPrev, kButtonPrevM, 405, 528, kOwn, kOwn},
    {Menu_RoundEnded::kSurroundNext, nullptr, kButtonNext, kButtonNextM, 596, 528, kOwn, kOwn},
    {Menu_RoundEnded::kGenerateFromSeed, u"LEVEL_GENERATE_FROM_SEED", kButtonNormal, kButtonNormalM, 416, 411,
     kOwn, kOwn},
    {263, u"LEVEL_SEED", Menu::kNoSprite, Menu::kNoSprite, 155, 433, 195, 20},
    {Menu_RoundEnded::kSeedField, nullptr, Menu::kNoSprite, Menu::kNoSprite, 155, 468, 195, 20},
    {Menu_RoundEnded::kSeedEdit, nullptr, kButtonEditInput, kButtonEditInputM, 368, 450, kOwn, kOwn},
    {Menu_RoundEnded::kGenerateRandom, u"LEVEL_GENERATE_RANDOM", kButtonNormal, kButtonNormalM, 416, 455,
     kOwn, kOwn},
    {267, u"LEVEL_START", Menu::kNoSprite, Menu::kNoSprite, 915, 658, 107, 40},
    {Menu_RoundEnded::kStart, nullptr, kButtonStart, kButtonStartM, 944, 701, kOwn, kOwn},
    {269, u"AUSWERTUNG", Menu::kNoSprite, Menu::kNoSprite, 350, 583, 310, 40},
    {Menu_RoundEnded::kHeadline, nullptr, Menu::kNoSprite, Menu::kNoSprite, 350, 620, 310, 40},
};

constexpr uint32_t kCentred = kDtCenter | kDtVCenter;

}  // namespace

Menu_RoundEnded::Menu_RoundEnded(MainMenu* scene, MyLoadScreen* loadScreen,
                                 std::vector<MatchTeam>* matchTeams)
    : Menu(kRoundEnded, scene),
      m_loadScreen(loadScreen),
      m_matchTeams(matchTeams),
      m_level(scene && scene->GetBattle() ? &scene->GetBattle()->GetLevel() : nullptr) {
  // Without the level file the description keeps its defaults.
  if (m_globals) {
    std::unique_ptr<KVNode> document = LoadKVFromArchive(kLevelFile, m_globals->GetArchive());
    m_levelInfo = std::make_unique<LevelInfo>(
        document.get(), LevelSources{m_globals->GetLayerProperties(), m_globals->GetSettingKatalog(),
                                     m_globals->GetArchive()});
  }
  m_preview = std::make_unique<LevelPreview>(m_globals, m_context);
  m_seedEntry.maxLength = kSeedLength;
  m_seedEntry.measure = [this](const std::u16string& text) { return MeasureSeed(text); };
}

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
  // Children are placed relative to the backdrop's corner.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  for (const ElementSpec& e : kElements) {
    const TexturPart* sprite = e.sprite >= 0 ? GetMenuSpriteNeu(e.sprite) : nullptr;
    const double w = e.w == kOwn ? (sprite ? sprite->GetWidth() : 40.0) : e.w;
    const double h = e.h == kOwn ? (sprite ? sprite->GetHeight() : 40.0) : e.h;
    root->AddChild(MakeElement(e.id, e.key, e.sprite, e.hover, local.Place(e.x, e.y, w, h)));
  }
  // The four statistics columns share 704 reference units across the bottom.
  const int32_t top = platform::TruncToInt(659 * s), bottom = top + platform::TruncToInt(64 * s);
  const int32_t width = platform::TruncToInt(704 * s * 0.25);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t x = platform::TruncToInt(153 * s + i * 704 * s * 0.25);
    root->AddChild(MakeElement(kColumn + i, nullptr, kNoSprite, kNoSprite, {x, top, x + width, bottom}));
  }
  const GUIRect& at = root->GetRect();
  m_preview->SetPanel(LevelPreview::ReferencePanel(at.x, at.y, s));
  const int32_t field = platform::TruncToInt(195 * s);
  m_seedEntry.maxWidth = platform::TruncToInt(0.8 * field);
}

void Menu_RoundEnded::Activate() {
  Menu::Activate();
  if (!m_previewMade) MakeRandomSeed();
  m_previewMade = true;
  UpdateLevelPreview();
}

void Menu_RoundEnded::Update() {
  Menu::Update();
  if (m_context && m_context->timer) m_preview->Update(m_context->timer->realStep);
}

void Menu_RoundEnded::MakeRandomSeed() { m_seedText = LevelPreview::RandomSeedText(); }

void Menu_RoundEnded::StepLocation(int32_t delta) {
  if (!m_levelInfo) return;
  const int32_t old = m_location;
  m_location = LevelPreview::StepLocation(*m_levelInfo, m_globals ? m_globals->GetSettingKatalog() : nullptr,
                                          old, delta);
  if (m_location != old) UpdateLevelPreview();
}

void Menu_RoundEnded::UpdateLevelPreview() {
  if (!m_levelInfo) return;
  std::function<void()> backdrop;
  if (m_scene) backdrop = [this] { m_scene->Render(); };
  m_levelInfo->SetSeedFromText(m_seedText);
  m_preview->Build(*m_levelInfo, m_loadScreen, backdrop);
}

void Menu_RoundEnded::Start() {
  if (!m_matchTeams || m_matchTeams->size() < 2 || !m_levelInfo || !m_scene) return;
  Menu::Deactivate();
  m_levelInfo->SetSeedFromText(m_seedText);
  MatchSetup setup;
  setup.teams = *m_matchTeams;
  setup.wins = m_winsForStart;
  setup.turnTime = m_turnTime;
  setup.gravity = m_gravity;
  setup.wind = m_wind;
  setup.level = m_levelInfo.get();
  // The next round of the same game: the teams keep their standing and the wins it needs.
  if (!m_scene->StartLevel(setup, false)) Menu::Activate();
}

void Menu_RoundEnded::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  m_seedFocus = false;
  switch (hit->GetId().id) {
    case kStart:
      Start();
      break;
    case kBack:
      SetNextScreen(kMain, 0, 0, true);
      if (m_scene) m_scene->StartSong(false);
      break;
    case kTurnMinus:
    case kTurnPlus:
      m_turnTime = std::clamp(m_turnTime + (hit->GetId().id == kTurnPlus ? kTurnStep : -kTurnStep), kTurnMin,
                              kTurnMax);
      break;
    case kGravityMinus:
    case kGravityPlus:
      m_gravity = std::clamp(m_gravity + (hit->GetId().id == kGravityPlus ? kGravityStep : -kGravityStep),
                             kGravityMin, kGravityMax);
      break;
    case kWindMinus:
    case kWindPlus:
      m_wind =
          std::clamp(m_wind + (hit->GetId().id == kWindPlus ? kWindStep : -kWindStep), kWindMin, kWindMax);
      break;
    case kLocationPrev:
    case kLocationNext:
      StepLocation(hit->GetId().id == kLocationNext ? 1 : -1);
      break;
    case kSurroundPrev:
    case kSurroundNext:
      if (m_levelInfo) m_levelInfo->invert = !m_levelInfo->invert;
      UpdateLevelPreview();
      break;
    case kGenerateFromSeed:
      UpdateLevelPreview();
      break;
    case kSeedField:
    case kSeedEdit:
      m_seedFocus = true;
      break;
    case kGenerateRandom:
      MakeRandomSeed();
      UpdateLevelPreview();
      break;
    default:
      return;
  }
  PlayClick();
}

void Menu_RoundEnded::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !m_seedFocus || !state) return;
  if (m_seedEntry.Apply(*state, m_seedText) & TextEntry::kSubmitted) UpdateLevelPreview();
}

int32_t Menu_RoundEnded::MeasureSeed(const std::u16string& text) const {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts) return 0;
  Rect r{0, 0, platform::TruncToInt(195 * m_scale), 100};
  fonts->MeasureText(m_fonts[kFontTextScaled], text.c_str(), &r, kCentred | kDtCalcRect | kDtNoClip,
                     0xFFFFFFFF);
  return r.right - r.left;
}

std::u16string Menu_RoundEnded::ElementText(int32_t id) const {
  switch (id) {
    case kTurnValue:
      return platform::FormatW(u"%d %s", m_turnTime, Text(u"SECOND_SHORTCUT"));
    case kGravityValue:
      return platform::FormatW(u"%.1f g", m_gravity);
    case kWindValue:
      return platform::FormatW(u"%.1f", m_wind);
    case kLocationValue: {
      const SettingKatalog* katalog = m_globals ? m_globals->GetSettingKatalog() : nullptr;
      const LevelSetting* setting = katalog && m_location > 0 ? katalog->GetSetting(m_location - 1) : nullptr;
      return setting ? Text(setting->GetNameTextId()) : Text(u"RANDOM_SETTING");
    }
    case kSurroundValue:
      return Text(m_levelInfo && m_levelInfo->invert ? u"SURROUND_INVERTED" : u"SURROUND_NORMAL");
    case kSeedField:
      return TextEntry::WithCursor(m_seedText, m_seedFocus,
                                   m_context && m_context->timer ? m_context->timer->gameTotal : 0.0);
    case kHeadline:
      return m_level ? m_level->BuildRoundEndHeadline() : std::u16string();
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
    m_preview->Draw(FadeColour());
    return;
  }
  // The back button is its own sign: its label would cover the arrow.
  if (id == kBack) return;
  const Argb green = kLabelGreen;
  const int32_t second = m_fonts[kFontButton], third = m_fonts[kFontTextScaled], sixth = m_fonts[kFontTiny];
  switch (id) {
    case kPropsLabel:
      DrawMenuText(second, Text(eid.text), r, kCentred, &green);
      return;
    case 242:
    case 246:
    case 250:
    case 254:
    case 258:
    case kGenerateFromSeed:
    case 263:
    case kGenerateRandom:
      DrawMenuText(third, Text(eid.text), r, kCentred);
      return;
    case kTurnValue:
    case kGravityValue:
    case kWindValue:
    case kLocationValue:
    case kSurroundValue:
    case kHeadline:
      DrawMenuText(third, ElementText(id), r, kCentred);
      return;
    case kSeedField:
      DrawMenuText(third, ElementText(id), r, kCentred | kDtNoClip);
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
