// The battle's on-screen messages: MessagePanel, a stack of timed messages in a framed box
// that grows at once and shrinks smoothly, and FadingTextList, a column of lines that fade
// as newer lines push them up. The battle holds two panels and one list (BattleMessages),
// places, updates and draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/gfxtypes.h"

class APIContext;
class FontManager;
class RectBoxDrawer;
struct HeldHalo;

// The light shadow that dark text (the dark team colour) gets instead of the dark one.
constexpr Argb kDarkTextColour = 0xFF212121;
constexpr Argb kDarkShadow = 0x10000000;
constexpr Argb kLightShadow = 0x10FFFFFF;

// One message of a MessagePanel.
struct MessageLabel {
  // A display time of -1 makes the message permanent; both times then take secondTime.
  MessageLabel(std::u16string text, Argb colour, double displayTime, double secondTime = 0.0);

  std::u16string text;
  Argb colour;
  int32_t shadowOffset = 2;  // negative: no shadow
  int32_t shadowSize = 4;    // the halo radius of the shadow
  Argb shadowColour;
  double timeLeft;
  double timeTotal;
  bool permanent;
  int32_t width = 0;
  int32_t height = 0;
  // The shadow's halo as one picture, made when the message is first drawn with the alpha it
  // has and used while its line keeps its size and the alpha stays (the line may move).
  std::shared_ptr<const HeldHalo> halo;

  // timeLeft / timeTotal, at most 1; permanent messages stay at 1.
  double Opacity() const;
};

class MessagePanel {
 public:
  // Mode 0 hangs the stack from the panel's top, newest message lowest; mode 1 stands it on
  // the panel's bottom.
  enum Mode { kFromTop = 0, kFromBottom = 1 };
  static constexpr int32_t kBoxBorder = 30;
  static constexpr int32_t kBoxMargin = 15;

  // Without a context the process-wide one is used. The box is drawn with `box`; without
  // one only the messages are drawn.
  explicit MessagePanel(APIContext* context = nullptr, RectBoxDrawer* box = nullptr);
  ~MessagePanel();
  MessagePanel(const MessagePanel&) = delete;
  MessagePanel& operator=(const MessagePanel&) = delete;

  // Sets the rectangle, mode and font and deletes every message.
  void Place(const Rect& rect, int mode, int font);
  // Measures the message in the panel's format and takes it.
  void Add(std::unique_ptr<MessageLabel> message);
  // Ages the messages by the game step, removes the expired ones, animates the width and the
  // scroll offset.
  void Update(double step);
  void Draw();

  const std::vector<std::unique_ptr<MessageLabel>>& Messages() const { return m_messages; }
  const Rect& PanelRect() const { return m_rect; }
  int Mode() const { return m_mode; }
  uint32_t Format() const { return m_format; }
  int32_t ShownWidth() const { return m_shownWidth; }
  int32_t StackHeight() const { return m_stackHeight; }
  double ScrollOffset() const { return m_scrollOffset; }
  // The height of the box's inside: the stack plus the scroll offset, at most the panel's.
  int32_t HeightInUse() const;
  // How opaque the box is drawn: as its most opaque message; 0 without messages.
  double BoxOpacity() const;

 private:
  FontManager* Fonts() const;

  APIContext* m_context;
  RectBoxDrawer* m_box;
  std::vector<std::unique_ptr<MessageLabel>> m_messages;  // oldest first
  int m_font = 0;
  int m_mode = kFromTop;
  Rect m_rect;
  uint32_t m_format;
  int32_t m_shownWidth = 0;
  int32_t m_stackHeight = 0;
  int32_t m_widest = 0;
  int32_t m_panelWidth = 0;
  int32_t m_panelHeight = 0;
  double m_scrollOffset = 0.0;
};

// The colour lifted towards white, keeping its hue and alpha, until its relative luminance
// is at least `minimum` (0 black to 1 white); a colour light enough already stays as it is.
// The message list's dark panel needs this for the dark team colours.
Argb LightenedToLuminance(Argb colour, double minimum);

// One line of a FadingTextList.
struct FadingTextLabel {
  FadingTextLabel(std::u16string text, Argb colour);

  std::u16string text;
  Argb colour;
  int32_t shadowOffset = 1;
  int32_t shadowSize = 2;
  Argb shadowColour;
  double fade = 1.0;
  int32_t width = 0;
  int32_t height = 0;
  // The shadow's halo as one picture, made when the line is first drawn where it is with the
  // fade it has, and used while neither changes.
  std::shared_ptr<const HeldHalo> halo;
};

class FadingTextList {
 public:
  // The least luminance a line's colour is drawn with, so that every team colour reads on
  // the list's dark panel.
  static constexpr double kMinLuminance = 0.4;

  explicit FadingTextList(APIContext* context = nullptr);
  ~FadingTextList();
  FadingTextList(const FadingTextList&) = delete;
  FadingTextList& operator=(const FadingTextList&) = delete;

  // Deletes every line and sets the rectangle, the font and the most lines kept (0: as many
  // as the height holds).
  void Place(const Rect& rect, int font, int32_t maxLines = 0);
  // Measures the line word-wrapped in the panel's width and takes it; past the most lines
  // kept the oldest leave.
  void Add(std::unique_ptr<FadingTextLabel> line);
  // Fades the lines by the height of the newer lines above them; drops those pushed out.
  void Update();
  void Draw();
  // Draws the lines up from `bottom` instead of the panel's bottom (a box that fits the lines
  // it holds), still no higher than the panel's top.
  void Draw(int32_t bottom);

  const std::vector<std::unique_ptr<FadingTextLabel>>& Lines() const { return m_lines; }
  const Rect& PanelRect() const { return m_rect; }
  // The height the lines take, at most the panel's.
  int32_t UsedHeight() const;

 private:
  FontManager* Fonts() const;
  // The line's shadow halo from its picture (made again where the line moved or faded). False
  // where no picture can be made: the caller draws the shadow glyph by glyph.
  bool DrawHalo(FontManager& fonts, FadingTextLabel& line, const Rect& where, Argb shadow) const;

  std::vector<std::unique_ptr<FadingTextLabel>> m_lines;  // oldest first
  APIContext* m_context;
  int m_font = 0;
  int32_t m_maxLines = 0;
  Rect m_rect;
  int32_t m_width = 0;
  int32_t m_height = 0;
};
