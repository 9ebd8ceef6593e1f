// The match settings the free game and the next round share.
#include "frontend/matchsettingspanel.h"

#include <algorithm>

#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/matchsetup.h"
#include "frontend/menuresources.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/level/levelinfo.h"
#include "world/setting/levelsetting.h"
#include "world/setting/settingkatalog.h"

namespace {

// Passed as width and height for the minus, plus, previous, next and edit buttons below, where the
// labels and values give explicit sizes.
constexpr double kOwn = MenuElementSpec::kOwn;
// Labels, values and the seed field carry no sprite; only the buttons name one.
constexpr int32_t kNone = Menu::kNoSprite;
// Centred both ways, as MeasureSeed lays out the seed text.
constexpr uint32_t kCentred = kDtCenter | kDtVCenter;
// The seed field's reference width.
constexpr double kSeedFieldWidth = 195.0;

}  // namespace

MatchSettingsPanel::MatchSettingsPanel(MyGlobals* globals, APIContext* context, MyLoadScreen* loadScreen,
                                       std::function<void()> drawBackdrop, const Options& options)
    : m_globals(globals),
      m_context(context),
      m_loadScreen(loadScreen),
      m_options(options),
      m_drawBackdrop(std::move(drawBackdrop)) {
  if (m_globals) {
    // The level description comes from the archive; without globals there is neither a document
    // nor a level, and every step that needs m_level then does nothing.
    std::unique_ptr<KVNode> document = LoadKVFromArchive(kLevelFile, m_globals->GetArchive());
    // A missing document still yields a level, built from a null node, when the options ask for
    // one.
    if (document || m_options.levelWithoutFile)
      m_level = std::make_unique<LevelInfo>(
          document.get(), LevelSources{m_globals->GetEbenenEigenschaften(), m_globals->GetSettingKatalog(),
                                       m_globals->GetArchive()});
  }
  // The preview always exists, even without globals, so Place and UpdateLevelPreview may
  // dereference it.
  m_preview = std::make_unique<LevelPreview>(m_globals, m_context);
  m_seedEntry.maxLength = kSeedLength;
  // Until Place supplies graphics, MeasureSeed returns 0, so only the length cap limits typing.
  m_seedEntry.measure = [this](const std::u16string& text) { return MeasureSeed(text); };
}

MatchSettingsPanel::~MatchSettingsPanel() = default;

// The generator and props headings: each only an id and a text key at reference coordinates, so
// the caller scales them with the rest.
std::vector<MenuElementSpec> MatchSettingsPanel::HeadingRows() const {
  return {
      {m_options.generatorId, u"LEVEL_GENERATOR", kNone, kNone, 300, 75, 240, 40},
      {m_options.propsId, u"LEVEL_PROPS", kNone, kNone, 640, 115, 240, 55},
  };
}

std::vector<MenuElementSpec> MatchSettingsPanel::SettingRows() const {
  std::vector<MenuElementSpec> rows;
  // The rounds block is left out when roundsId is negative; each of its elements takes roundsId
  // plus its offset, as the settings take settingsId plus theirs.
  if (const int32_t r = m_options.roundsId; r >= 0) {
    rows.push_back({r + kRoundsLabel, u"LEVEL_ROUNDS", kNone, kNone, 640, 180, 240, 25});
    rows.push_back({r + kRoundsValue, nullptr, kNone, kNone, 691, 212, 130, 30});
    rows.push_back({r + kRoundsMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 208, kOwn, kOwn});
    rows.push_back({r + kRoundsPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 208, kOwn, kOwn});
  }
  const int32_t s = m_options.settingsId;
  const MenuElementSpec settings[] = {
      {s + kTurnLabel, u"LEVEL_ACTION_TIME", kNone, kNone, 640, 265, 240, 25},
      {s + kTurnValue, nullptr, kNone, kNone, 691, 295, 130, 30},
      {s + kTurnMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 292, kOwn, kOwn},
      {s + kTurnPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 292, kOwn, kOwn},
      {s + kGravityLabel, u"LEVEL_GRAVITATION", kNone, kNone, 640, 345, 240, 25},
      {s + kGravityValue, nullptr, kNone, kNone, 691, 378, 130, 30},
      {s + kGravityMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 375, kOwn, kOwn},
      {s + kGravityPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 375, kOwn, kOwn},
      {s + kWindLabel, u"LEVEL_WIND_STRENGTH", kNone, kNone, 640, 430, 240, 25},
      {s + kWindValue, nullptr, kNone, kNone, 691, 461, 130, 30},
      {s + kWindMinus, nullptr, kButtonMinusNeu, kButtonMinusNeuM, 645, 458, kOwn, kOwn},
      {s + kWindPlus, nullptr, kButtonPlusNeu, kButtonPlusNeuM, 831, 458, kOwn, kOwn},
      {s + kLocationLabel, u"LEVEL_LOCATION", kNone, kNone, 123, 504, 240, 25},
      {s + kLocationValue, nullptr, kNone, kNone, 177, 537, 130, 30},
      {s + kLocationPrev, nullptr, kButtonPrev, kButtonPrevM, 127, 528, kOwn, kOwn},
      {s + kLocationNext, nullptr, kButtonNext, kButtonNextM, 318, 528, kOwn, kOwn},
      {s + kSurroundLabel, u"LEVEL_SURROUND", kNone, kNone, 372, 504, 240, 25},
      {s + kSurroundValue, nullptr, kNone, kNone, 427, 537, 130, 30},
      {s + kSurroundPrev, nullptr, kButtonPrev, kButtonPrevM, 377, 528, kOwn, kOwn},
      {s + kSurroundNext, nullptr, kButtonNext, kButtonNextM, 568, 528, kOwn, kOwn},
      {s + kGenerateFromSeed, u"LEVEL_GENERATE_FROM_SEED", kButtonNormal, kButtonNormalM, 406, 411, kOwn,
       kOwn},
      {s + kSeedLabel, u"LEVEL_SEED", kNone, kNone, 155, 433, kSeedFieldWidth, 20},
      {s + kSeedField, nullptr, kNone, kNone, 155, 468, kSeedFieldWidth, 20},
      {s + kSeedEdit, nullptr, kButtonEditInput, kButtonEditInputM, 360, 450, kOwn, kOwn},
      {s + kGenerateRandom, u"LEVEL_GENERATE_RANDOM", kButtonNormal, kButtonNormalM, 406, 455, kOwn, kOwn},
  };
  rows.insert(rows.end(), std::begin(settings), std::end(settings));
  return rows;
}

void MatchSettingsPanel::Place(const GUIRect& root, double scale, APIGraphics* graphics, int font) {
  // Example: scale 1.5 makes the seed field 195 × 1.5 = 292.5, truncated to 292 pixels, and the
  // typed text may span 0.8 × 292 = 233.6, truncated to 233.
  m_preview->SetPanel(LevelPreview::ReferencePanel(root.x, root.y, scale));
  m_seedFieldWidth = platform::TruncToInt(kSeedFieldWidth * scale);
  m_seedEntry.maxWidth = platform::TruncToInt(0.8 * m_seedFieldWidth);
  m_graphics = graphics;
  m_seedFont = font;
}

int32_t MatchSettingsPanel::Setting(int32_t id) const {
  // Turns an element id into its offset inside the settings block, or -1. Example: settingsId 100
  // and id 103 give 3, as long as kSettingCount exceeds 3.
  const int32_t element = id - m_options.settingsId;
  return m_options.settingsId >= 0 && element >= 0 && element < kSettingCount ? element : -1;
}

int32_t MatchSettingsPanel::Rounds(int32_t id) const {
  const int32_t element = id - m_options.roundsId;
  return m_options.roundsId >= 0 && element >= 0 && element < kRoundsCount ? element : -1;
}

// True for every id of the two blocks and the two headings; LookOf answers only for these.
bool MatchSettingsPanel::Owns(int32_t id) const {
  return Setting(id) >= 0 || Rounds(id) >= 0 || id == m_options.generatorId || id == m_options.propsId;
}

bool MatchSettingsPanel::Click(int32_t id) {
  // While a level is fixed, no click is taken and the caller sees false, so the fixed level's
  // preview and seed stay as given.
  if (m_fixedLevel) return false;
  switch (Rounds(id)) {
    case kRoundsMinus:
    case kRoundsPlus:
      // Each step is clamped, so pressing plus at kRoundsMax leaves the count unchanged. Every
      // other rounds element falls through to the settings switch, where Setting gives -1 and the
      // click is refused.
      m_rounds = std::clamp(m_rounds + (Rounds(id) == kRoundsPlus ? 1 : -1), kRoundsMin, kRoundsMax);
      return true;
    default:
      break;
  }
  const int32_t element = Setting(id);
  switch (element) {
    case kTurnMinus:
    case kTurnPlus:
      m_turnTime =
          std::clamp(m_turnTime + (element == kTurnPlus ? kTurnStep : -kTurnStep), kTurnMin, kTurnMax);
      return true;
    case kGravityMinus:
    case kGravityPlus:
      m_gravity = std::clamp(m_gravity + (element == kGravityPlus ? kGravityStep : -kGravityStep),
                             kGravityMin, kGravityMax);
      return true;
    case kWindMinus:
    case kWindPlus:
      m_wind = std::clamp(m_wind + (element == kWindPlus ? kWindStep : -kWindStep), kWindMin, kWindMax);
      return true;
    case kLocationPrev:
    case kLocationNext:
      // StepLocation rebuilds the preview only when the index really moved.
      StepLocation(element == kLocationNext ? 1 : -1);
      return true;
    case kSurroundPrev:
    case kSurroundNext:
      // Surround toggles the level's inversion. The preview is asked for in any case; without a
      // level it returns at once.
      if (m_level) m_level->invert = !m_level->invert;
      UpdateLevelPreview();
      return true;
    case kGenerateFromSeed:
      // Rebuilds from the typed seed; with emptySeedIsRandom, an empty field first gets a random
      // seed.
      UpdateLevelPreview();
      return true;
    case kSeedField:
    case kSeedEdit:
      // Focus stays until Escape (when the options allow it) or FixLevel; submitting keeps it.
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

void MatchSettingsPanel::OnKeyDown(const InputState& state) {
  if (!m_seedFocus) return;
  if (m_options.escapeEndsTyping && state.keyboard.WasKeyPressed(kKeyEscape)) {
    m_seedFocus = false;
    return;
  }
  // Keys go to the entry only while the field has focus; a submit rebuilds the preview from the
  // new text.
  if (m_seedEntry.Apply(state, m_seedText) & TextEntry::kSubmitted) UpdateLevelPreview();
}

std::u16string MatchSettingsPanel::Text(std::u16string_view key) const {
  // A missing context, language or key all give an empty string, never an error.
  const std::u16string* text = m_context && m_context->language ? m_context->language->GetText(key) : nullptr;
  return text ? *text : std::u16string();
}

std::u16string MatchSettingsPanel::ValueText(int32_t element) const {
  switch (element) {
    case kTurnValue:
      // Example: a turn time of 45 shows as "45 " followed by the language's short word for
      // seconds; a gravity of 1 shows as "1.0 g".
      return platform::FormatW(u"%d %s", m_turnTime, Text(u"SECOND_SHORTCUT"));
    case kGravityValue:
      return platform::FormatW(u"%.1f g", m_gravity);
    case kWindValue:
      return platform::FormatW(u"%.1f", m_wind);
    case kLocationValue: {
      const SettingKatalog* katalog = m_globals ? m_globals->GetSettingKatalog() : nullptr;
      // Location 0 means a random setting; n from 1 up shows catalogue entry n − 1.
      const LevelSetting* setting = katalog && m_location > 0 ? katalog->GetSetting(m_location - 1) : nullptr;
      if (!setting) return Text(u"RANDOM_SETTING");
      const std::u16string name = Text(setting->GetNameTextId());
      // With settingKeyForMissingName, an untranslated setting shows its text key instead of
      // nothing.
      return name.empty() && m_options.settingKeyForMissingName ? setting->GetNameTextId() : name;
    }
    case kSurroundValue:
      return Text(m_level && m_level->invert ? u"SURROUND_INVERTED" : u"SURROUND_NORMAL");
    case kSeedField:
      return TextEntry::WithCursor(m_seedText, m_seedFocus,
                                   m_context && m_context->timer ? m_context->timer->gameTotal : 0.0);
    default:
      return {};
  }
}

bool MatchSettingsPanel::LookOf(int32_t id, const std::u16string& key, Look& look) const {
  // For ids it does not own, the panel returns false and leaves the look untouched, so the caller
  // keeps its own.
  if (!Owns(id)) return false;
  look = Look{};
  look.text = key.empty() ? std::u16string() : Text(key);
  // With a fixed level, the generator heading reads as the single-start text instead of its own
  // key.
  if (id == m_options.generatorId && m_fixedLevel) look.text = Text(u"START_SINGLE_BUTTON");
  if (id == m_options.propsId) {
    look.green = true;
    return true;
  }
  if (const int32_t rounds = Rounds(id); rounds >= 0) {
    // Rounds label and value use the scaled text font; the plus and minus keep the default look.
    if (rounds == kRoundsLabel || rounds == kRoundsValue) look.font = kFontTextScaled;
    if (rounds == kRoundsValue) look.text = platform::FormatW(u"%d", m_rounds);
    return true;
  }
  switch (const int32_t element = Setting(id)) {
    case kTurnLabel:
    case kGravityLabel:
    case kWindLabel:
    case kLocationLabel:
    case kSurroundLabel:
    case kGenerateFromSeed:
    case kSeedLabel:
    case kGenerateRandom:
      look.font = kFontTextScaled;
      break;
    case kSeedField:
      // Only the seed field may draw beyond its box; it then shares the value elements' font and
      // text.
      if (m_options.seedFieldUnclipped) look.format |= kDtNoClip;
      [[fallthrough]];
    case kTurnValue:
    case kGravityValue:
    case kWindValue:
    case kLocationValue:
    case kSurroundValue:
      look.font = kFontTextScaled;
      look.text = ValueText(element);
      break;
    default:
      break;
  }
  return true;
}

void MatchSettingsPanel::MakeRandomSeed() { m_seedText = LevelPreview::RandomSeedText(); }

void MatchSettingsPanel::StepLocation(int32_t delta) {
  if (!m_level) return;
  // Asks LevelPreview for the next index from the catalogue (null without globals), then rebuilds
  // only on a change.
  const int32_t old = m_location;
  m_location =
      LevelPreview::StepLocation(*m_level, m_globals ? m_globals->GetSettingKatalog() : nullptr, old, delta);
  if (m_location != old) UpdateLevelPreview();
}

void MatchSettingsPanel::TakeRules(const MatchSetup& game) {
  // Taken rules are clamped into this panel's ranges, so an outside setup cannot push a stepper
  // past its limits.
  m_turnTime = std::clamp(game.turnTime, kTurnMin, kTurnMax);
  m_gravity = std::clamp(game.gravity, kGravityMin, kGravityMax);
  m_wind = std::clamp(game.wind, kWindMin, kWindMax);
  // Campaign setups, setups without a level, and a panel without its own level pass on only the
  // three rules.
  if (game.campaign || !game.level || !m_level) return;
  m_level->invert = game.level->invert;
  const SettingKatalog* katalog = m_globals ? m_globals->GetSettingKatalog() : nullptr;
  int32_t location = 0;
  if (katalog && !game.level->randomSetting)
    for (int32_t i = 0; i < katalog->GetSettingCount(); ++i)
      if (katalog->GetSetting(i) == game.level->setting) location = i + 1;
  m_location = location;
  m_level->randomSetting = location == 0;
  if (location > 0) m_level->setting = katalog->GetSetting(location - 1);
}

void MatchSettingsPanel::FixLevel(LevelInfo* level, std::u16string seedText) {
  m_fixedLevel = level;
  m_fixedSeed = std::move(seedText);
  // A non-null level takes the seed focus away; passing null unfixes the panel but leaves the
  // given seed text stored.
  if (level) m_seedFocus = false;
}

void MatchSettingsPanel::UpdateLevelPreview() {
  if (m_fixedLevel) {
    // Each build, fixed or not, raises the count, so a caller can tell that a new preview was
    // made.
    ++m_previewBuilds;
    m_fixedLevel->SetSeedFromText(m_fixedSeed);
    m_preview->Build(*m_fixedLevel, m_loadScreen, m_drawBackdrop);
    return;
  }
  if (!m_level) return;
  // An empty seed stands for a random one: the field shows the seed the level is built from.
  if (m_options.emptySeedIsRandom && m_seedText.empty()) MakeRandomSeed();
  ++m_previewBuilds;
  // The loading screen shows over the screen as it is; the level takes the seed after that
  // picture, so that the picture shows the seed it is built from.
  m_level->SetSeedFromText(m_seedText);
  m_preview->Build(*m_level, m_loadScreen, m_drawBackdrop);
}

LevelInfo* MatchSettingsPanel::SeededLevel() {
  // Gives the same seeding as the preview, without building one; it always uses the panel's own
  // level, never a fixed one, and null without it.
  if (!m_level) return nullptr;
  if (m_options.emptySeedIsRandom && m_seedText.empty()) MakeRandomSeed();
  m_level->SetSeedFromText(m_seedText);
  return m_level.get();
}

void MatchSettingsPanel::FillSetup(MatchSetup& setup) {
  setup.wins = m_rounds;
  setup.turnTime = m_turnTime;
  setup.gravity = m_gravity;
  setup.wind = m_wind;
  // The setup gets a pointer to the level the panel owns, valid only while the panel lives; the
  // rounds count goes into wins.
  setup.level = m_level.get();
}

int32_t MatchSettingsPanel::MeasureSeed(const std::u16string& text) const {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts) return 0;
  // The calculate flag makes the font manager return the text's extent in r instead of drawing.
  // The 100-pixel height only gives the text room; the width is what counts.
  Rect r{0, 0, m_seedFieldWidth, 100};
  fonts->MeasureText(m_seedFont, text.c_str(), &r, kCentred | kDtCalcRect | kDtNoClip, 0xFFFFFFFF);
  return r.right - r.left;
}
