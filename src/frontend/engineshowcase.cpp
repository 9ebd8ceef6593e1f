// The first scene's corner panel: what it loads, how it answers keys and clicks, and how it
// is drawn.
#include "frontend/engineshowcase.h"

#include <algorithm>
#include <vector>

#include "engine/animationmanager.h"
#include "engine/apicontext.h"
#include "engine/apigraphics.h"
#include "engine/apisound.h"
#include "engine/fontmanager.h"
#include "engine/contentlimits.h"
#include "engine/kvnode.h"
#include "engine/searchpath.h"
#include "engine/sprache.h"
#include "engine/spriterenderer.h"
#include "engine/texturdefcache.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

// The corner panel of the first scene: the constructor loads the panel and button sprites, one
// font per text line, the butterfly animation and the click sound, then builds a panel element
// with three button children and registers for input. Key presses post messages through the
// message panel or cycle the language. A mouse press and release over the same button cycles the
// language backwards or forwards. Update advances hover, fades, the butterfly, the messages and
// the pressed-button timer. Draw paints the panel, the lines, the buttons, the butterfly and then
// the messages, in that order.
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kTitleColour = 0xFFFFD66B;
constexpr Argb kSerifColour = 0xFFFFF3D2;
constexpr Argb kLabelColour = 0xFF8BE6F0;
constexpr Argb kHintColour = 0xFFB8C4E8;
constexpr Argb kShadow = 0x90000000;
constexpr Argb kButtonText = 0xFF3A1A04;
constexpr Argb kButtonTextLight = 0x70FFFFFF;
constexpr Argb kKeyMessage = 0xFFFFFFFF;
constexpr Argb kLanguageMessage = 0xFFFFD66B;

constexpr uint32_t kLineFormat = kDtVCenter | kDtSingleLine | kDtNoClip;
constexpr uint32_t kCentredFormat = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoClip;

// The picker's buttons within the panel: previous, language, next.
constexpr GUIRect kButtonRects[3] = {{44, 170, 65, 65}, {124, 170, 200, 65}, {339, 170, 65, 65}};
// Where the butterfly flutters, within the panel, and how much larger than its own size it
// is drawn.
constexpr Rect kButterflyArea{40, 252, 408, 326};
// Also divides the butterfly band in LoadAnimations, so the scaled-up animation fills the band.
constexpr float kButterflyScale = 1.6f;
// The messages hang below the panel.
constexpr Rect kMessageArea{40, 376, 408, 536};

// The lines, each with the text key it shows and where it stands within the panel.
struct LineLayout {
  const char16_t* key;
  Rect rect;
  Argb colour;
};
// Indexed by Line. The order must match LoadFonts' descs, because DrawLine uses m_fonts[line] for
// the line's font.
constexpr LineLayout kLines[EngineShowcase::kLineCount] = {
    {u"SHOWCASE_TITLE", {28, 20, 424, 66}, kTitleColour},
    {u"SHOWCASE_SERIF", {30, 70, 424, 100}, kSerifColour},
    {u"SHOWCASE_LABEL", {30, 100, 424, 130}, kLabelColour},
    {u"SHOWCASE_HINT", {30, 132, 424, 156}, kHintColour},
};

// Every layout constant here is relative to the panel, and this shifts it by the panel's origin.
// For example, kMessageArea's left of 40 becomes kPanelX + 40.
Rect InPanel(const Rect& r) {
  return {r.left + EngineShowcase::kPanelX, r.top + EngineShowcase::kPanelY,
          r.right + EngineShowcase::kPanelX, r.bottom + EngineShowcase::kPanelY};
}

}  // namespace

// The stages run in a fixed order: fonts before BuildElements, because the message panel is placed
// with the label font. The step callback, skipped when empty, runs four times, after sprites,
// fonts, animations, and sound plus elements together. A null context falls back to
// APIContext::Get().
EngineShowcase::EngineShowcase(APIContext* context, const DataArchive* archive, std::function<void()> step)
    : GUIDrawKlasse(1, context ? context : APIContext::Get()), m_messages(m_context) {
  auto advance = [&] {
    if (step) step();
  };
  LoadSprites(archive);
  advance();
  LoadFonts();
  advance();
  LoadAnimations(archive);
  advance();
  LoadSound(archive);
  BuildElements();
  advance();
  // Registration happens only when input exists, and the destructor unregisters under the same
  // condition.
  if (m_context->input) m_context->input->RegisterControl(this, true);
}

EngineShowcase::~EngineShowcase() {
  if (m_context->input) m_context->input->UnregisterControl(this);
}

// Without a texture cache every sprite is left as it was. Button sprites are indexed by button -
// 1, because the Button values start at 1. Index 0 holds the normal look and 1 the "_M" hover
// look, and only the language button has a pressed look.
void EngineShowcase::LoadSprites(const DataArchive* archive) {
  TexturDefCache* cache = m_context->graphics ? m_context->graphics->GetTexturDefCache() : nullptr;
  if (!cache) return;
  std::u16string menuFolder = u"texturen\\menu", neuFolder = u"texturen\\menu\\neu";
  const SearchPath menuPath(menuFolder), neuPath(neuFolder);
  const std::u16string menu = u"menu.prt", neu = u"menu_neu.prt";
  // Looks up the named part of a part file through the given search path and the archive.
  auto part = [&](const std::u16string& file, const SearchPath& path, const char16_t* name) {
    const std::u16string partName = name;
    return cache->Get(file, &path, &partName, archive);
  };
  m_panel = part(neu, neuPath, u"panel_showcase");
  m_buttons[kPrevious - 1][0] = part(menu, menuPath, u"ButtonPfeil_left_65x65");
  m_buttons[kPrevious - 1][1] = part(menu, menuPath, u"ButtonPfeil_left_65x65_M");
  m_buttons[kLanguage - 1][0] = part(menu, menuPath, u"Button_200x65");
  m_buttons[kLanguage - 1][1] = part(menu, menuPath, u"Button_200x65_M");
  m_languagePressed = part(menu, menuPath, u"Button_200x65_P");
  m_buttons[kNext - 1][0] = part(menu, menuPath, u"ButtonPfeil_right_65x65");
  m_buttons[kNext - 1][1] = part(menu, menuPath, u"ButtonPfeil_right_65x65_M");
}

// Makes one font per line, in kLines order, and stores the id AddFont returns. BuildElements falls
// back to font 0 when the label id is negative.
void EngineShowcase::LoadFonts() {
  APIGraphics* graphics = m_context->graphics;
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  if (!fonts) return;
  // The faces of the archive's three font files ("georgia.ttf" the serif text face,
  // "TT1221M.ttf" the heavy display face, "GOTH821C.ttf" the condensed label face), which
  // the game-wide object installs, and "Arial".
  const FontDesc descs[kLineCount] = {
      FontDesc(u"Roboto Black", 34),
      FontDesc(u"DejaVu Serif", 20, false, 0, false, 400),
      FontDesc(u"Roboto Condensed", 22),
      FontDesc(u"Arial", 16, false, 0, false, 400),
  };
  for (int i = 0; i < kLineCount; ++i)
    m_fonts[i] = fonts->AddFont(std::make_unique<MyFont>(descs[i], graphics));
}

// Without an archive no manager is made and m_butterfly stays unset, so Update and Draw skip the
// butterfly.
void EngineShowcase::LoadAnimations(const DataArchive* archive) {
  if (!archive) return;
  // A manager of its own, so the butterfly goes with the panel; the images are the texture
  // cache's and are shared with every other user.
  m_animations = std::make_unique<AnimationManager>(m_context->graphics);
  // Both files are loaded into the same manager before the butterfly is created from them.
  for (const char16_t* file : {u"animationen.ani", u"ebenen_animationen.ani"}) {
    content::FileScope scope(file);
    m_animations->LoadFile(LoadKVFromArchive(file, archive).get(), archive);
  }
  m_butterfly = m_animations->CreateBewegteAnimation(u"SCHMETTERLING");
  if (!m_butterfly) return;
  // Its path lies in its own pixels, from the origin; drawing scales it up and moves it
  // into the panel.
  const Rect band = kButterflyArea;
  // The band is 368 by 74 pixels, and dividing by 1.6 gives an area of 230 by 46 (46.25
  // truncated).
  const Rect area{0, 0, platform::TruncToInt(band.Width() / kButterflyScale),
                  platform::TruncToInt(band.Height() / kButterflyScale)};
  // The path is regenerated inside the shrunken area before the animation is given that area.
  if (PfadAnimation* path = m_butterfly->GetPath()) path->Regenerate(&area);
  m_butterfly->SetArea(area);
}

// Without sound m_click stays unset, and Click checks both the sound and the sample before
// playing.
void EngineShowcase::LoadSound(const DataArchive* archive) {
  if (!m_context->sound) return;
  std::u16string folder = u"sounds";
  const std::u16string file = u"klick_menu.wav";
  const SearchPath path(folder);
  m_click = m_context->sound->Cache().FindOrCreate({&file, &path, archive});
}

// The root panel sits at element slot 0 and is not hoverable. Its three children get ids 1 to 3,
// in the order of the Button values, and the mouse handlers compare those ids with kPrevious,
// kLanguage and kNext. The fade times drive the hover level that DrawButton reads. Without
// graphics nothing is built, and GetButtonElement then returns null.
void EngineShowcase::BuildElements() {
  APIGraphics* graphics = m_context->graphics;
  if (!graphics) return;
  GUIBehaviour still;
  still.hoverable = false;
  auto* panel =
      new GUIElement(GUIElementId(u"SHOWCASE", nullptr), {kPanelX, kPanelY, kPanelWidth, kPanelHeight}, {},
                     still, nullptr, 0, 0, 0, 0, graphics);
  GUIBehaviour button;
  button.fadeIn = 0.12;
  button.fadeOut = 0.3;
  const char16_t* names[3] = {u"PREVIOUS", u"LANGUAGE", u"NEXT"};
  for (int i = 0; i < 3; ++i)
    panel->AddChild(new GUIElement(GUIElementId(names[i], nullptr, i + 1), kButtonRects[i], {}, button,
                                   nullptr, 0, 0, 0, 0, graphics));
  SetElement(0, panel);
  SetVisible(0, true);
  m_messages.Place(InPanel(kMessageArea), MessagePanel::kFromTop, m_fonts[kLabel] >= 0 ? m_fonts[kLabel] : 0);
}

// The child index is button - 1, matching the order in which BuildElements added the children.
GUIElement* EngineShowcase::GetButtonElement(Button button) const {
  GUIElement* panel = GetElement(0);
  return panel ? panel->GetChild(size_t(button - 1)) : nullptr;
}

const TexturPart* EngineShowcase::GetButtonSprite(Button button, bool hover) const {
  return m_buttons[button - 1][hover ? 1 : 0];
}

// A missing language table or key gives an empty string, which AddMessage and DrawLine both skip.
// Only the first "%s" is replaced, so a text with a second one keeps it as written.
std::u16string EngineShowcase::Text(const char16_t* key, const std::u16string& argument) const {
  const std::u16string* text = m_context->language ? m_context->language->GetText(key) : nullptr;
  if (!text) return {};
  // A language file's text is never a format: only its one "%s" is replaced.
  std::u16string out = *text;
  if (size_t at = out.find(u"%s"); at != std::u16string::npos) out.replace(at, 2, argument);
  return out;
}

std::u16string EngineShowcase::LineText(Line line) const { return Text(kLines[line].key); }

std::u16string EngineShowcase::LanguageLabel() const { return Text(u"SPRACHE_NAME"); }

// Code 0x3B gives "F1" (0x3B - 0x3A) through 0x44 for "F10", and 0x57 and 0x58 give "F11" and
// "F12". A few codes map to fixed glyphs or to language texts. Any other code becomes its
// character in a keyboard layout, upper-cased, or "#" followed by the decimal code when that
// character is a space, a control character or DEL.
std::u16string EngineShowcase::KeyLabel(uint8_t code) const {
  if (code >= 0x3B && code <= 0x44) return platform::FormatW(u"F%d", code - 0x3A);
  if (code == 0x57 || code == 0x58) return platform::FormatW(u"F%d", code - 0x57 + 11);
  switch (code) {
    case 0xC8:
      return u"\u2191";
    case 0xCB:
      return u"\u2190";
    case 0xCD:
      return u"\u2192";
    case 0xD0:
      return u"\u2193";
    case 0x39:
      return Text(u"TASTE_LEER");
    case 0x1C:
    case 0x9C:
      return Text(u"TASTE_EINGABE");
    default:
      break;
  }
  // The numeric pad types digits whatever the layout.
  const int digitKey = APIInput::NumpadToDigitKey(code);
  // A numeric-pad code that NumpadToDigitKey converted is read with the English layout. Other
  // codes use the active language's layout, or English when there is no language table.
  const int layout = digitKey != code      ? Sprache::kEnglish
                     : m_context->language ? int(m_context->language->ActiveCode())
                                           : Sprache::kEnglish;
  const char16_t c = APIInput::KeyChar(digitKey, layout);
  if (c > 0x20 && c != 0x7F) return std::u16string(1, APIInput::ToUpperChar(c));
  return platform::FormatW(u"#%d", int(code));
}

// Names are deduplicated and the active one is looked up. An active name that is not in the list
// counts as index 0. The double modulo wraps negative steps: with 3 names, current 0 and delta -1,
// the result is ((−1 % 3) + 3) % 3 = 2. The message is built after SetLanguage, so it appears in
// the new language.
void EngineShowcase::CycleLanguage(int delta) {
  Sprache* language = m_context->language.get();
  if (!language) return;
  // Each name once, in the order the files gave them: a name that several files list is
  // one language, selected at its last place as the table does.
  std::vector<std::u16string> names;
  for (const auto& name : language->LanguageNames())
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  if (names.empty()) return;
  const int count = int(names.size());
  auto it = std::find(names.begin(), names.end(), language->GetActiveLanguageName());
  const int current = it == names.end() ? 0 : int(it - names.begin());
  const int next = ((current + delta) % count + count) % count;
  language->SetLanguage(names[size_t(next)]);
  // Update counts this down to zero; it is the time the language button shows as pressed.
  m_pressTime = kPressSeconds;
  AddMessage(Text(u"SHOWCASE_LANGUAGE", LanguageLabel()), kLanguageMessage);
}

void EngineShowcase::Click() {
  if (m_context->sound && m_click) m_context->sound->Play(m_click, kClickVolume);
}

void EngineShowcase::AddMessage(const std::u16string& text, Argb colour) {
  if (text.empty()) return;
  m_messages.Add(std::make_unique<MessageLabel>(text, colour, kMessageSeconds));
}

// Each pressed code except Escape is handled: the language key cycles forward, and any other key
// posts a message naming it. One click sounds per event, however many keys were pressed.
void EngineShowcase::OnKeyDown(const InputState* state) {
  if (!state) return;
  bool click = false;
  for (uint8_t code : state->keyboard.pressed) {
    // Escape ends the program; it is the scene's.
    if (code == kEscapeKey) continue;
    click = true;
    if (code == kLanguageKey)
      CycleLanguage(1);
    else
      AddMessage(Text(u"SHOWCASE_KEY", KeyLabel(code)), kKeyMessage);
  }
  if (click) Click();
}

void EngineShowcase::OnMouseMove(const InputState* state) { UpdateHover(state); }

// Remembers the id under the mouse at the press, or 0 when nothing is hovered; OnLeftButtonUp
// compares against it.
void EngineShowcase::OnLeftButtonDown(const InputState* state) {
  UpdateHover(state);
  GUIElement* hit = GetHoveredElement();
  m_mouseDown = hit ? hit->GetId().id : 0;
}

void EngineShowcase::OnLeftButtonUp(const InputState* state) {
  UpdateHover(state);
  GUIElement* hit = GetHoveredElement();
  const int32_t down = m_mouseDown;
  // Cleared before the checks, so a release anywhere resets the press.
  m_mouseDown = 0;
  // A button acts when the button is let go over the one it went down on.
  if (!hit || hit->GetId().id != down) return;
  // The language button and the next button both step forward. Any other id returns without a
  // sound.
  if (down == kPrevious)
    CycleLanguage(-1);
  else if (down == kLanguage || down == kNext)
    CycleLanguage(1);
  else
    return;
  Click();
}

// Without a timer the step is 0, so the butterfly, the messages and the press timer stand still.
// Hover is refreshed every frame, then fades are updated from it.
void EngineShowcase::Update() {
  const double step = m_context->timer ? m_context->timer->realStep : 0.0;
  if (m_context->input) UpdateHover(m_context->input->GetInputState());
  UpdateFades();
  if (m_butterfly) m_butterfly->Update(step);
  m_messages.Update(step);
  m_pressTime = std::max(0.0, m_pressTime - step);
}

// The shadow is drawn first, offset by (2, 2), or (2, 3) for the title. The text then goes on top,
// given a copy of the rect because DrawText takes a mutable one.
void EngineShowcase::DrawLine(Line line, const Rect& rect, Argb colour, uint32_t format) {
  FontManager* fonts = m_context->graphics->GetFontManager();
  const std::u16string text = LineText(line);
  if (text.empty()) return;
  const Vector2 shadow{2.0f, line == kTitle ? 3.0f : 2.0f};
  fonts->DrawTextOffset(m_fonts[line], &text, &rect, &shadow, 0.0, format, kShadow);
  Rect where = rect;
  fonts->DrawText(m_fonts[line], &text, &where, format, colour);
}

// Draws the base sprite first: the pressed look for the language button while pressed, if it was
// loaded, otherwise the normal look. The hover sprite is blended over it with an alpha taken from
// the fade level, and a pressed button gets no hover. Relies on Draw having checked the sprite
// renderer.
void EngineShowcase::DrawButton(Button button) {
  GUIElement* element = GetButtonElement(button);
  SpriteRenderer* sprites = m_context->graphics->GetSpriteRenderer();
  if (!element) return;
  const Rect where = element->GetRect().ToCorners();
  const bool pressed = button == kLanguage && IsLanguagePressed() && m_languagePressed;
  sprites->DrawRectTex(pressed ? m_languagePressed : m_buttons[button - 1][0], &where,
                       SpriteRenderer::kStretch, SpriteRenderer::kStretch, kWhite);
  // The hover look fades in over the normal one while the mouse is over the button.
  const GUIFadeRecord* fade = FindFadeRecord(element);
  const double level = fade ? std::clamp(fade->level, 0.0, 1.0) : 0.0;
  if (!pressed && level > 0.0 && m_buttons[button - 1][1]) {
    // Puts the fade level into the top byte: a level of 0.5 gives TruncToInt(127.5) = 127.
    const Argb alpha = Argb(platform::TruncToInt(level * 255.0)) << 24;
    sprites->DrawRectTex(m_buttons[button - 1][1], &where, SpriteRenderer::kStretch, SpriteRenderer::kStretch,
                         alpha | 0x00FFFFFF);
  }
  if (button != kLanguage) return;
  FontManager* fonts = m_context->graphics->GetFontManager();
  const std::u16string label = LanguageLabel();
  // The label sinks with the pressed button.
  const int32_t sink = pressed ? 3 : 0;
  // The label box is 4 pixels shorter at the bottom, and the whole box sinks by 3 pixels while
  // pressed.
  const Rect text{where.left, where.top + sink, where.right, where.bottom - 4 + sink};
  const Vector2 light{0.0f, 1.0f};
  fonts->DrawTextOffset(m_fonts[kLabel], &label, &text, &light, 0.0, kCentredFormat, kButtonTextLight);
  Rect at = text;
  fonts->DrawText(m_fonts[kLabel], &label, &at, kCentredFormat, kButtonText);
}

// Returns early without a sprite renderer or a font manager; DrawLine and DrawButton use both
// without checking again.
void EngineShowcase::Draw() {
  APIGraphics* graphics = m_context->graphics;
  SpriteRenderer* sprites = graphics ? graphics->GetSpriteRenderer() : nullptr;
  if (!sprites || !graphics->GetFontManager()) return;
  const Rect panel{kPanelX, kPanelY, kPanelX + kPanelWidth, kPanelY + kPanelHeight};
  sprites->DrawRectTex(m_panel, &panel, SpriteRenderer::kStretch, SpriteRenderer::kStretch, kWhite);
  for (int i = 0; i < kLineCount; ++i)
    DrawLine(Line(i), InPanel(kLines[i].rect), kLines[i].colour, kLineFormat);
  for (Button button : {kPrevious, kLanguage, kNext}) DrawButton(button);
  if (m_butterfly) {
    const Rect band = InPanel(kButterflyArea);
    // Placed at the band's corner and scaled by 1.6, so the 230 by 46 area covers about 368 by 74
    // pixels.
    m_butterfly->RenderTransformed({float(band.left), float(band.top)}, {kButterflyScale, kButterflyScale},
                                   kWhite);
  }
  m_messages.Draw();
}
