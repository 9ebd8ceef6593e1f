// The base of every menu screen: a tree of elements under one root that the screen builds
// itself and draws element by element, a fade in and out as the screen is switched on and
// off, a pending switch to the next screen that fires when the fade enters a window, the
// screen's six fonts, and the border bands around the reference layout. The main scene
// creates every screen once and drives them all each frame (Menu::Update, Menu::Render).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/graphics/gfxtypes.h"
#include "engine/gui/guidrawklasse.h"
#include "engine/input/apiinput.h"

class APIGraphics;
class MainMenu;
class MyGlobals;
class TexturPart;
struct MenuLayout;

// Who switches screens for a screen: the main scene, or for a sub-screen its owning screen.
class MenuOwner {
 public:
  virtual ~MenuOwner() = default;
  // id -1: back to the previous screen.
  virtual void SwitchMenu(int32_t id) = 0;
};

// One row of a screen's element table: an element placed in reference pixels from its parent's
// corner.
struct MenuElementSpec {
  // A width or height given as kOwn is the size sprite's.
  static constexpr double kOwn = -1.0;
  int32_t id;
  const char16_t* key;  // the text key; null for none
  int32_t sprite;       // indexes of MenuSpritesNeu, -1 for none
  int32_t hover;
  double x, y, w, h;
  // The sprite whose size stands for kOwn; -1: the row's own sprite.
  int32_t sizeSprite = -1;
};

// The fonts of a screen, by the index a screen draws with.
enum MenuFont : int32_t {
  kFontText = 0,        // the game's text face, 25, not scaled
  kFontButton = 1,      // the label face, 33
  kFontTextScaled = 2,  // the game's text face, 25
  kFontTitle = 3,       // the label face, 64
  kFontSmall = 4,       // the game's text face, 23
  kFontTiny = 5,        // the game's text face, 15
  kMenuFontCount = 6
};

class Menu : public GUIDrawKlasse, public MyControl {
 public:
  // Screen ids: one screen each; 8 to 11 show the battle behind them.
  static constexpr int32_t kPrevious = -1;
  static constexpr int32_t kMain = 0;
  static constexpr int32_t kTeamManager = 2;
  static constexpr int32_t kCampaign = 3;
  static constexpr int32_t kFreeGame = 4;
  static constexpr int32_t kHelp = 5;
  static constexpr int32_t kOptions = 6;
  static constexpr int32_t kCredits = 7;
  static constexpr int32_t kPause = 8;
  static constexpr int32_t kIngame = 9;
  static constexpr int32_t kRoundEnded = 10;
  static constexpr int32_t kGameEnded = 11;
  static constexpr double kFadeMaximum = 0.5;
  static constexpr double kFadeSpeed = 2.0;
  // Hover fade of the elements a screen builds, in seconds each way.
  static constexpr double kHoverFade = 0.2;
  // The label face: a free condensed bold face stands in for the narrow sans face the menus
  // were laid out with.
  static constexpr const char16_t* kLabelFace = u"Roboto Condensed";
  // Volume of the menus' click.
  static constexpr int kClickVolume = 100;

  // The engine context is the scene's unless one is given; the game-wide object is the
  // scene's (none without a scene). The six fonts are the scene's
  // (made once for every screen), or the screen's own when it has no scene. Builds no elements: the scene
  // calls BuildGUI afterwards. The owner that switches screens is the scene unless one is given.
  Menu(int32_t id, MainMenu* scene, MenuOwner* owner = nullptr, APIContext* context = nullptr);
  ~Menu() override;

  // Builds the screen's element tree for the current screen size; run after construction
  // and after every change of resolution (the scene clears the elements first).
  virtual void BuildGUI() = 0;
  // Nothing of an invisible screen (fade 0) is drawn; else the border bands, then the tree.
  virtual void Render();
  // The fade (by the real step, or at once with instant transitions), the pending switch
  // when the fade lies in its window, then the elements' hover fades.
  virtual void Update();
  // Whether an element of this active, input-enabled screen is under the pointer.
  virtual bool HitTest(const InputState* state);
  virtual void Activate() { m_active = true; }
  virtual void Deactivate() { m_active = false; }
  // The battle's pause and help buttons reach these on the in-game screen.
  virtual void OpenPause() {}
  virtual void OpenHelp() {}

  // Asks for the switch to `next` once the fade lies in [low, high]; with deactivateNow the
  // screen deactivates at once (and so fades out).
  void SetNextScreen(int32_t next, int32_t low, int32_t high, bool deactivateNow);
  // The hover test at the pointer: true when an element is under it.
  bool HandleInput(const InputState* state) { return UpdateHover(state); }
  // While active and taking input, the hovered element follows the pointer.
  void RouteToElements(const InputState* state);

  void OnMouseMove(const InputState* state) override { RouteToElements(state); }
  void OnLeftButtonUp(const InputState* state) override { RouteToElements(state); }
  void OnLeftButtonDown(const InputState* state) override { RouteToElements(state); }

  // White with the fade's alpha (255 at the fade maximum), and a colour multiplied by it.
  ColorF FadeColour() const;
  ColorF FadeRect(const ColorF& colour) const;
  // A title in the large label font with the title style, tinted by the fade; the whole
  // screen and the empty text by default.
  void DrawLabel(const std::u16string* text = nullptr, const Rect* rect = nullptr);
  // The border sprites over the bands that the reference layout leaves on the screen.
  void DrawFrame(const ColorF& colour);

  int32_t GetId() const { return m_id; }
  bool IsActive() const { return m_active; }
  bool IsVisible() const { return m_fade > 0.0; }
  double GetFade() const { return m_fade; }
  bool IsInputEnabled() const { return m_inputEnabled; }
  void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
  bool DrawsBorders() const { return m_drawBorders; }
  int32_t GetNextId() const { return m_nextId; }
  bool IsSwitchPending() const { return m_windowLow != -1 || m_windowHigh != -1; }
  int GetFont(int32_t which) const { return which >= 0 && which < kMenuFontCount ? m_fonts[which] : -1; }
  MainMenu* GetScene() const { return m_scene; }
  GUIElement* GetRoot() const { return GetElement(0); }
  // The element with that id in the screen's tree (the first found, depth first), or null.
  GUIElement* FindElement(int32_t id) const;

  // What a screen's element is: shown (drawn, hit-tested, its children too) or not.
  static void SetElementVisible(GUIElement* element, bool visible);
  static bool IsElementVisible(const GUIElement* element);
  // The sprites a screen's element draws, kept in its id record: the normal one in value1 and
  // the hover one in value2, each an index of MenuSpritesNeu or -1 for none.
  static constexpr int32_t kNoSprite = -1;

 protected:
  // A new element of this screen with the standard hover settings: this screen draws it
  // (DrawElement, or DrawListRow for a list row), it fades 0.2 s each way. The rectangle is
  // in screen pixels; anchor mode 0 places it relative to its parent when added as a child.
  GUIElement* MakeElement(int32_t id, const char16_t* textKey, int32_t sprite, int32_t hoverSprite,
                          const Rect& rect, int32_t anchorMode = 0, bool listRow = false);
  // The element of a table row, placed by the layout's scale from its parent's corner; a kOwn
  // width or height is its size sprite's, or the missing width or height where that sprite is
  // not loaded.
  GUIElement* MakeElement(const MenuElementSpec& row, const MenuLayout& layout, double missingWidth = 40.0,
                          double missingHeight = 40.0);
  // The table's elements, made in its order, as children of the parent.
  void AddElements(GUIElement* parent, const MenuLayout& layout, std::span<const MenuElementSpec> rows,
                   double missingWidth = 40.0, double missingHeight = 40.0);
  // The root of the screen: slot 0, shown.
  void SetRoot(GUIElement* root);
  // The language's text for the key; empty when it has none.
  std::u16string Text(const std::u16string& key) const;
  // Why the scene's battle did not begin, as a player reads it: the language's lead-in and
  // the battle's reason.
  std::u16string StartRefusalText() const;
  // The menus' click (entry 0 of the click sounds) at full volume.
  void PlayClick() const;
  // A sprite of MenuSpritesNeu stretched over the rectangle in the colour; a missing sprite
  // draws nothing.
  void DrawSprite(int32_t sprite, const Rect& rect, Argb colour) const;
  // An element's sprites (value1, hover value2) over the rectangle, tinted by the fade: while
  // its hover fade runs, the normal sprite with the hover sprite over it by the fade's level;
  // else the hover sprite under the pointer, or the normal one.
  void DrawElementSprites(const GUIElement* element, const Rect& rect) const;
  // A text in the style for normal menu text, tinted by the fade: its ring and its shadow
  // when the style asks for them, then the text in the style's colour, or in `colour` when
  // one is given (tinted too).
  void DrawMenuText(int32_t font, const std::u16string& text, const Rect& rect, uint32_t format,
                    const Argb* colour = nullptr) const;

  MyGlobals* m_globals;
  APIGraphics* m_graphics;
  double m_fade = 0.0;
  double m_fadeMax = kFadeMaximum;
  double m_fadeInSpeed = kFadeSpeed;
  double m_fadeOutSpeed = kFadeSpeed;
  bool m_active = false;
  bool m_inputEnabled = true;
  MainMenu* m_scene;
  MenuOwner* m_owner;
  int32_t m_id;
  int m_fonts[kMenuFontCount] = {-1, -1, -1, -1, -1, -1};
  int32_t m_nextId = -1;
  int32_t m_windowLow = -1;
  int32_t m_windowHigh = -1;
  bool m_drawBorders = true;
};

// Makes the six menu fonts in the font manager of the graphics manager; every index is -1
// without one.
void CreateMenuFonts(APIGraphics* graphics, const std::u16string& textFace, int (&fonts)[kMenuFontCount]);
// A text of the language file whose lines are kept apart by '|' (the file's values are one
// line each), with its line breaks.
std::u16string TextLines(std::u16string text);
// A colour packed with each channel clamped to 0..1 and rounded to the nearest step.
Argb PackRounded(const ColorF& colour);
