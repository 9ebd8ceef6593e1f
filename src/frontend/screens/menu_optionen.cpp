// The options screen.
#include "frontend/screens/menu_optionen.h"

#include <algorithm>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "engine/sound/apisound.h"
#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"
#include "frontend/screens/screendraw.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

constexpr int kKeyEscape = 0x01;
// Label keys are indexed by Row, so their order must follow kRowMode through kRowMusic.
constexpr const char16_t* kRowKeys[Menu_Optionen::kRowCount] = {
    u"RESOLUTION", u"FULLSCREEN", u"PARTICLE_COUNT", u"SOUND_VOLUME", u"MUSIC_VOLUME"};
// Rows' label and value heights as parts of the panel's height, and the gap between rows
// as a part of the backdrop's height.
constexpr double kLabelPart = 0.65, kValuePart = 0.75, kRowGap = 0.015, kFirstRow = 0.12;
// Percentage points that one minus or plus click moves the sound or music volume.
constexpr double kVolumeStep = 10;
// Between the language buttons' centres, as a part of the backdrop's width.
constexpr double kLanguageGap = 0.1;

// Reference width of a menu sprite, or the given fallback when the sprite table has no entry for
// it; SpriteHeight does the same for the height.
double SpriteWidth(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetWidth() : fallback;
}

double SpriteHeight(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetHeight() : fallback;
}

// clamp(v, 0, count - 1) with the upper bound first, so an empty list gives 0.
int32_t ClampIndex(int32_t v, int32_t count) { return std::max(std::min(v, count - 1), 0); }

}  // namespace

// The table's order is the buttons' order, left to right, among the offered languages. Each name
// must match the language table's own name for that language, since BuildGUI, ApplyLanguage and
// SetLanguage all use it.
const Menu_Optionen::LanguageButton Menu_Optionen::kLanguageButtons[4] = {
    {kGermanButton, u"DEUTSCH", kButtonGer, kButtonGerM},
    {kEnglishButton, u"ENGLISCH", kButtonEng, kButtonEngM},
    {kRussianButton, u"RUSSISCH", kButtonRus, kButtonRusM},
    {kFrenchButton, u"FRANZ\u00D6SISCH", kButtonFra, kButtonFraM},
};

namespace {

// Linear look-up over the four buttons. It returns nullptr for any other id, which lets
// OnLeftButtonDown drop clicks on labels and values without a sound.
const Menu_Optionen::LanguageButton* FindLanguageButton(int32_t id) {
  for (const auto& button : Menu_Optionen::kLanguageButtons)
    if (button.id == id) return &button;
  return nullptr;
}

}  // namespace

// Steps toward fewer particles: kMany (5) goes to kNormal, kNormal (10) goes to kFew, and kFew
// (15) stays kFew. A step from 7 to 11 counts as normal, and 12 or more as few.
Menu_Optionen::ParticlePreset Menu_Optionen::FewerParticles(int32_t earthStep) {
  if (earthStep >= 12) return kFew;
  if (earthStep <= 6) return kNormal;
  return kFew;
}

// Steps toward more particles: kFew (15) goes to kNormal, while kNormal (10) and kMany (5) both go
// to kMany.
Menu_Optionen::ParticlePreset Menu_Optionen::MoreParticles(int32_t earthStep) {
  return earthStep >= 12 ? kNormal : kMany;
}

// Uses the same bands as the step functions: up to 6 reads as many, 12 and above as few, and
// anything between as normal.
const char16_t* Menu_Optionen::ParticleLabel(int32_t earthStep) {
  if (earthStep <= 6) return u"MANY";
  if (earthStep >= 12) return u"FEW";
  return u"NORMAL";
}

// The pending display values start as the graphics manager's current ones.
Menu_Optionen::Menu_Optionen(MainMenu* scene) : Menu(kOptions, scene) { ReloadPending(); }

void Menu_Optionen::ReloadPending() {
  m_pendingModeIndex = m_graphics ? int32_t(m_graphics->GetModeIndex()) : 0;
  m_pendingFullscreen = m_graphics && m_graphics->IsFullscreen();
}

// Row elements are positioned by their anchor alone. The rect only gives the size, cut to whole
// pixels, while fx and fy place the element's centre as parts of the backdrop. Hover fades use
// kHoverFade in both directions, and drawing comes back to this screen's DrawElement.
GUIElement* Menu_Optionen::MakeRowElement(int32_t id, const char16_t* key, int32_t sprite,
                                          int32_t hoverSprite, double width, double height, double fx,
                                          double fy) {
  GUIBehaviour behaviour;
  behaviour.fadeIn = kHoverFade;
  behaviour.fadeOut = kHoverFade;
  behaviour.handlerObject = this;
  behaviour.handler = &GUIDrawKlasse::DrawElement;
  GUIAnchor anchor;
  anchor.mode = kCentreBoth;
  anchor.fx = fx;
  anchor.fy = fy;
  return new GUIElement(GUIElementId(key, key, id, sprite, hoverSprite),
                        GUIRect{0, 0, platform::TruncToInt(width), platform::TruncToInt(height)}, {},
                        behaviour, &anchor, 0, 0, 0, 0, m_graphics);
}

void Menu_Optionen::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const double s = layout.scale;
  // The backdrop keeps its sprite's size, scaled and placed by the layout; without the sprite the
  // whole layout size is used.
  GUIElement* root = MakeElement(kRoot, u"OPTIONENMENU", kBgOptionen, kNoSprite,
                                 layout.Place(0.0, 0.0, SpriteWidth(kBgOptionen, layout.width),
                                              SpriteHeight(kBgOptionen, layout.height)),
                                 kCentreBoth);
  SetRoot(root);
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  root->AddChild(MakeElement(kOkButton, u"__ZURÜCK_BUTTON__", kButtonOk, kButtonOkM,
                             local.Place(944, 701, SpriteWidth(kButtonOk, 65), SpriteHeight(kButtonOk, 65))));

  const double panelW = SpriteWidth(kPanelNormal, 400), panelH = SpriteHeight(kPanelNormal, 60);
  // Heights become parts of the layout's height so that they add up with the anchors' fy; a zero
  // height falls back to 768. With a 60-unit panel and a height of 768, fL is about 0.051 and fV
  // about 0.059, so rows start at 0.12, 0.244, 0.369 and so on.
  const double reference = layout.height > 0.0 ? layout.height : 768.0;
  const double fL = kLabelPart * panelH / reference, fV = kValuePart * panelH / reference;
  const double prevW = SpriteWidth(kButtonPrev, 65), prevH = SpriteHeight(kButtonPrev, 65);
  const double nextW = SpriteWidth(kButtonNext, 65), nextH = SpriteHeight(kButtonNext, 65);
  // Each row puts its label at y. Under it, on the value's line, sit the value in the middle,
  // minus at fx 0.35 and plus at fx 0.65.
  for (int32_t row = 0; row < kRowCount; ++row) {
    const double y = kFirstRow + row * (fL + fV + kRowGap);
    root->AddChild(MakeRowElement(RowElement(row, kRowLabel), kRowKeys[row], kNoSprite, kNoSprite, panelW * s,
                                  kLabelPart * panelH * s, 0.5, y));
    root->AddChild(MakeRowElement(RowElement(row, kRowValue), u"", kNoSprite, kNoSprite, panelW * s,
                                  kValuePart * panelH * s, 0.5, y + fL));
    root->AddChild(MakeRowElement(RowElement(row, kRowMinus), u"", kButtonPrev, kButtonPrevM, prevW * s,
                                  prevH * s, 0.35, y + fL));
    root->AddChild(MakeRowElement(RowElement(row, kRowPlus), u"", kButtonNext, kButtonNextM, nextW * s,
                                  nextH * s, 0.65, y + fL));
  }
  // The language buttons after a gap three times the rows' gap: one for each language the
  // table names, a tenth of the width apart and centred (German and English alone stand at
  // 0.45 and 0.55).
  const double languageY = kFirstRow + 4 * (fL + fV + kRowGap) + fL + fV + 3 * kRowGap;
  // Without a language table no button is offered. Otherwise a button is kept only when the table
  // names its language, in kLanguageButtons order.
  const Sprache* language = m_context ? m_context->language.get() : nullptr;
  std::vector<const LanguageButton*> offered;
  for (const LanguageButton& button : kLanguageButtons)
    if (language) {
      const auto& names = language->LanguageNames();
      if (std::find(names.begin(), names.end(), button.name) != names.end()) offered.push_back(&button);
    }
  m_languageElements.clear();
  for (size_t i = 0; i < offered.size(); ++i) {
    const LanguageButton& button = *offered[i];
    // Centres the offered buttons around 0.5: four buttons stand at 0.35, 0.45, 0.55 and 0.65.
    // With none offered the loop never runs.
    const double x = 0.5 + (double(i) - double(offered.size() - 1) / 2.0) * kLanguageGap;
    m_languageElements.push_back(MakeRowElement(button.id, u"", button.sprite, button.litSprite,
                                                SpriteWidth(button.sprite, 64) * s,
                                                SpriteHeight(button.sprite, 40) * s, x, languageY));
    root->AddChild(m_languageElements.back());
  }
  ApplyLanguage();
}

void Menu_Optionen::ApplyLanguage() {
  const std::u16string active =
      m_context && m_context->language ? m_context->language->GetActiveLanguageName() : std::u16string();
  // The highlighted look marks the active language, as normal and as hover look alike.
  for (GUIElement* element : m_languageElements) {
    const LanguageButton* button = FindLanguageButton(element->GetId().id);
    if (!button) continue;
    // Normal and hover sprites are both set, so the active language stays lit and an inactive one
    // does not change on hover.
    element->GetId().value1 = element->GetId().value2 =
        active == button->name ? button->litSprite : button->sprite;
  }
}

std::u16string Menu_Optionen::ElementText(int32_t id) const {
  switch (id) {
    case RowElement(kRowMode, kRowValue): {
      // A negative pending index shows a default-built mode instead of asking the graphics
      // manager.
      const DisplayMode mode = m_graphics && m_pendingModeIndex >= 0
                                   ? m_graphics->GetMode(uint32_t(m_pendingModeIndex))
                                   : DisplayMode{};
      return platform::FormatW(u"%dx%d %dHz", int(mode.width), int(mode.height), int(mode.refreshRate));
    }
    case RowElement(kRowFullscreen, kRowValue):
      return Text(m_pendingFullscreen ? u"ON" : u"OFF");
    case RowElement(kRowParticles, kRowValue):
      // Without the game-wide object the label falls back to kNormal's step, which reads NORMAL.
      return Text(ParticleLabel(m_globals ? m_globals->GetEarthStep() : kNormal.earthStep));
    case RowElement(kRowSound, kRowValue):
      return platform::FormatW(u"%d%%", m_context && m_context->sound ? m_context->sound->GetVolume() : 0);
    case RowElement(kRowMusic, kRowValue):
      return platform::FormatW(u"%d%%", m_globals ? m_globals->GetMusicVolume() : 0);
    default:
      break;
  }
  // Labels and buttons show their key's text; an id with no element gives an empty string.
  const GUIElement* element = FindElement(id);
  return element ? Text(element->GetId().text) : std::u16string();
}

void Menu_Optionen::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  DrawElementSprites(element, r);
  const int32_t id = element->GetId().id;
  if (id == kRoot) {
    const std::u16string title = Text(element->GetId().text);
    Rect area = r;
    DrawLabel(&title, &area);
    return;
  }
  // The OK button is its own sign: its label would cover the tick.
  if (id == kOkButton) return;
  // Value ids are kRowValue plus a multiple of four below the first language button: 11, 15, 19,
  // 23 and 27. They use the scaled text font; everything else uses the button font.
  const bool value = id >= kRowValue && id < kGermanButton && (id - kRowValue) % 4 == 0;
  constexpr uint32_t kFormat = kDtCenter | kDtVCenter | kDtNoClip;
  DrawStyledText(m_graphics, m_fonts[value ? kFontTextScaled : kFontButton], ElementText(id), r, kFormat,
                 m_globals->GetTextStyle(2));
}

void Menu_Optionen::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  const int32_t id = hit->GetId().id;
  const int32_t modeCount = m_graphics ? int32_t(m_graphics->GetModeCount()) : 0;
  APISound* sound = m_context ? m_context->sound : nullptr;
  switch (id) {
    case kOkButton:
      // Played first: leaving may build every screen again.
      PlayClick();
      Leave();
      return;
    case RowElement(kRowMode, kRowMinus):
      // The index stays within the mode list: with 5 modes at index 4, plus keeps 4 and minus
      // gives 3. Only the pending value changes until Leave.
      m_pendingModeIndex = ClampIndex(m_pendingModeIndex - 1, modeCount);
      break;
    case RowElement(kRowMode, kRowPlus):
      m_pendingModeIndex = ClampIndex(m_pendingModeIndex + 1, modeCount);
      break;
    case RowElement(kRowFullscreen, kRowMinus):
    case RowElement(kRowFullscreen, kRowPlus):
      m_pendingFullscreen = !m_pendingFullscreen;
      ApplyLanguage();
      break;
    case RowElement(kRowParticles, kRowMinus):
    case RowElement(kRowParticles, kRowPlus):
      if (m_globals) {
        // Both values of the chosen preset are written at once, so the amount takes effect without
        // waiting for OK.
        const ParticlePreset p = id == RowElement(kRowParticles, kRowMinus)
                                     ? FewerParticles(m_globals->GetEarthStep())
                                     : MoreParticles(m_globals->GetEarthStep());
        m_globals->SetEarthStep(p.earthStep);
        m_globals->SetParticleMaximum(p.maximum);
      }
      break;
    case RowElement(kRowSound, kRowMinus):
    case RowElement(kRowSound, kRowPlus):
      // Volumes change at once on their owners, by kVolumeStep per click.
      if (sound)
        sound->SetVolume(sound->GetVolume() +
                         (id == RowElement(kRowSound, kRowPlus) ? kVolumeStep : -kVolumeStep));
      break;
    case RowElement(kRowMusic, kRowMinus):
    case RowElement(kRowMusic, kRowPlus):
      if (m_globals)
        m_globals->SetMusicVolume(m_globals->GetMusicVolume() +
                                  (id == RowElement(kRowMusic, kRowPlus) ? kVolumeStep : -kVolumeStep));
      break;
    default: {
      const LanguageButton* button = FindLanguageButton(id);
      // Clicks on anything else, such as labels or values, end here silently.
      if (!button) return;
      // The table switches language first; the buttons are then relit to match.
      if (m_context && m_context->language) m_context->language->SetLanguage(button->name);
      ApplyLanguage();
      break;
    }
  }
  PlayClick();
}

void Menu_Optionen::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !state->keyboard.WasKeyPressed(kKeyEscape)) return;
  // Escape backs out of the display change not confirmed with OK: the screen shows the
  // display as it is the next time. What applies at once (volumes, particles, language)
  // was applied when it was chosen.
  ReloadPending();
  // With the pending values reloaded, Leave finds nothing changed and only returns to the previous
  // screen.
  Leave();
}

void Menu_Optionen::Leave() {
  APIGraphics* graphics = m_graphics;
  // Without a graphics manager there is nothing to apply, so it counts as unchanged.
  const bool unchanged = !graphics || (m_pendingModeIndex == int32_t(graphics->GetModeIndex()) &&
                                       m_pendingFullscreen == graphics->IsFullscreen());
  if (unchanged) {
    SetNextScreen(kPrevious, 0, 0, true);
  } else {
    // Without a listed mode at the pending index only the full-screen flag changes.
    const int32_t count = int32_t(graphics->GetModeCount());
    const DisplayMode mode = m_pendingModeIndex >= 0 && m_pendingModeIndex < count
                                 ? graphics->GetMode(uint32_t(m_pendingModeIndex))
                                 : graphics->GetChosenMode();
    graphics->ChangeMode(mode.width, mode.height, mode.refreshRate, mode.format, m_pendingFullscreen);
    // Every screen is built again, this one too: nothing of the old elements is used after.
    if (m_scene) m_scene->BuildMenus();
    // After the rebuild, the fade starts again from 0 and the pending values are read back from
    // the mode just set.
    m_fade = 0.0;
    ReloadPending();
    SetNextScreen(kPrevious, 0, 1, true);
  }
  // Done after either branch, so going back to the battle sets the level running again.
  if (m_scene && m_scene->GetPreviousId() == kIngame) m_scene->SetLevelRunning(true);
}
