// The input manager: message queue, per-frame polling, key edges and listener dispatch.
#include "engine/input/apiinput.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/apicontext.h"

namespace {

// The manager whose ProcessMessage is the window messages' hook, if any.
APIInput* g_hooked = nullptr;

using Kind = platform::InputEvent::Kind;
using platform::MouseButton;

// Splits a signed reading into three parts: part 0 keeps only values of 1 and more, part 1 keeps
// only negative values, and any other part keeps the whole value; each is then divided by 1000.
// For example, -500 gives 0.0, -0.5 and -0.5 for parts 0, 1 and 2.
double SplitAxis(int32_t value, int part) {
  switch (part) {
    case 0:
      return (value >= 1 ? value : 0) / 1000.0;
    case 1:
      return (value < 0 ? value : 0) / 1000.0;
    default:
      return value / 1000.0;
  }
}

// A controller that cannot be read rests: axes centred, hats centred, no buttons.
void ClearReading(JoystickState& s) {
  // The present flag is saved and put back around the reset, so an unreadable controller still
  // counts as attached; every other field, velocity and force included, returns to its default.
  uint8_t present = s.present;
  s = JoystickState();
  for (uint32_t& p : s.pov) p = 0xFFFFFFFFu;
  s.present = present;
}

}  // namespace

// ---- records -----------------------------------------------------------------

bool KeyboardState::WasKeyPressed(int code) const {
  return std::find(pressed.begin(), pressed.end(), code) != pressed.end();
}

double JoystickState::GetAxis(int index) const {
  // Indices 0 to 17 cover six axes with three parts each. For example, index 4 reads lY as part 1,
  // so lY = -250 gives -0.25, while index 3 on the same value gives 0.0.
  if (!present || index < 0 || index > 17) return 0.0;
  const int32_t axes[6] = {lX, lY, lZ, lRx, lRy, lRz};
  return SplitAxis(axes[index / 3], index % 3);
}

bool JoystickState::IsButtonDown(int button) const {
  return present && button >= 0 && button < 128 && buttons[button] > 127;
}

double InputState::GetMouseAxis(int index) const {
  // This is the same three-part split over mouseDX, mouseDY and wheel. Index 7 is the negative
  // part of the wheel, so a wheel of -120 gives -0.12.
  if (index < 0 || index > 8) return 0.0;
  const int32_t axes[3] = {mouseDX, mouseDY, wheel};
  return SplitAxis(axes[index / 3], index % 3);
}

// ---- the manager -------------------------------------------------------------

APIInput* APIInput::Get() {
  // A function-local static, so the manager is built on the first call and destroyed at process
  // exit, where its destructor runs Shutdown.
  static APIInput input(APIContext::Get());
  return &input;
}

APIInput::APIInput(InputHost* host) : m_host(host) {}

APIInput::~APIInput() { Shutdown(); }

int32_t APIInput::Init(std::unique_ptr<platform::InputDevice> devices) {
  // A null argument falls back to the SDL devices; if those cannot be made either, Init fails
  // before touching the joystick list or the hook.
  m_devices = devices ? std::move(devices) : platform::CreateSdlInputDevice();
  if (!m_devices) return kFail;
  // The controller count is taken once here, and ReadJoysticks later walks only these states.
  m_state.joysticks.assign(m_devices->JoystickCount(), JoystickState());
  for (JoystickState& j : m_state.joysticks) {
    ClearReading(j);
    j.present = 1;
  }
  // The hook captures this, so the manager must outlive the hook; g_hooked records which instance
  // installed it.
  platform::SetMessageHook([this](platform::WindowMessage& message) { ProcessMessage(message); });
  g_hooked = this;
  return kOk;
}

void APIInput::Shutdown() {
  // Shutdown runs again from the destructor; this check keeps a second call, or a call on another
  // instance, from clearing a hook that this instance does not own.
  if (g_hooked == this) {
    platform::SetMessageHook({});
    g_hooked = nullptr;
  }
  m_devices.reset();
  m_state.joysticks.clear();
}

bool APIInput::ToInputEvent(const platform::WindowMessage& m, platform::InputEvent& e) {
  using Type = platform::MessageType;
  // Resetting first leaves every field a message does not carry (button, wheel delta, scancode,
  // text) at its default.
  e = platform::InputEvent();
  e.x = m.x;
  e.y = m.y;
  // Sets the button and kind for a press or a release; a release is always ButtonUp, whatever the
  // click count.
  auto button = [&](MouseButton b, bool down) {
    e.button = b;
    // Every second press of a run of clicks is the double click; a third press is a plain
    // press again.
    e.kind = !down                                  ? Kind::ButtonUp
             : (m.clicks >= 2 && m.clicks % 2 == 0) ? Kind::DoubleClick
                                                    : Kind::ButtonDown;
  };
  switch (m.type) {
    case Type::MouseMove:
      e.kind = Kind::MouseMove;
      return true;
    case Type::LeftDown:
    case Type::LeftUp:
      button(MouseButton::Left, m.type == Type::LeftDown);
      return true;
    case Type::RightDown:
    case Type::RightUp:
      button(MouseButton::Right, m.type == Type::RightDown);
      return true;
    case Type::MiddleDown:
    case Type::MiddleUp:
      button(MouseButton::Middle, m.type == Type::MiddleDown);
      return true;
    case Type::Wheel:
      e.kind = Kind::Wheel;
      e.wheelDelta = m.wheelDelta;
      return true;
    case Type::Activate:
      e.kind = Kind::Activate;
      return true;
    case Type::Deactivate:
      e.kind = Kind::Deactivate;
      return true;
    case Type::FocusGained:
      e.kind = Kind::FocusGained;
      return true;
    case Type::FocusLost:
      e.kind = Kind::FocusLost;
      return true;
    case Type::KeyDown:
      e.kind = Kind::KeyDown;
      e.scancode = m.scancode;
      // The polled keyboard is indexed by the converted code, so the press is recorded under that
      // code; a scancode that converts to 0 is dropped later by Process.
      e.dik = platform::DikFromScancode(m.scancode);
      return true;
    case Type::Text:
      e.kind = Kind::Text;
      e.text = m.text;
      return true;
    // Key releases, empty messages, quit and close are not taken, so they stay with the window
    // procedure alone.
    case Type::KeyUp:
    case Type::None:
    case Type::Quit:
    case Type::Close:
      return false;
  }
  return false;
}

void APIInput::ProcessMessage(const platform::WindowMessage& message) {
  platform::InputEvent event;
  if (ToInputEvent(message, event)) Process(event);
}

void APIInput::SetActive(bool active) {
  // The two flags are always set as each other's negation, and the host's focus pause follows
  // them, so the game step stops while inactive.
  m_active = active;
  m_inactive = !active;
  if (m_host) m_host->SetFocusPause(!active);
}

void APIInput::Process(const platform::InputEvent& e) {
  switch (e.kind) {
    case Kind::MouseMove:
    case Kind::NonClientMouseMove:
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    case Kind::Wheel:
      // Mouse messages are only queued here; the button state and the event bits come from them in
      // ConsumeMessages during the next Update.
      m_queue.push_back({e.kind, e.button, e.wheelDelta});
      break;
    case Kind::DoubleClick:
      // A double click arrives in place of the second press: a release, then a press.
      m_queue.push_back({Kind::ButtonUp, e.button, 0});
      m_queue.push_back({Kind::ButtonDown, e.button, 0});
      break;
    case Kind::Activate:
    case Kind::Deactivate:
      // In full screen, activation messages decide the active state and focus messages are
      // ignored; in a window, or with no host, it is the other way round.
      if (m_host && m_host->IsFullScreen()) SetActive(e.kind == Kind::Activate);
      break;
    case Kind::FocusGained:
    case Kind::FocusLost:
      if (!m_host || !m_host->IsFullScreen()) SetActive(e.kind == Kind::FocusGained);
      break;
    case Kind::Text:
      // Text is appended, so several text messages before one Update join in the order they
      // arrived.
      m_typed += e.text;
      break;
    case Kind::KeyDown:
      // The keyboard is polled once per frame; the press is noted for a key that is up
      // again by then.
      if (e.dik) m_pressMessages[e.dik] = true;
      break;
    case Kind::KeyUp:
      break;
  }
}

void APIInput::Update() {
  // A new read replaces whatever was hidden of the last one.
  m_edgesHidden = false;
  int32_t width = 0, height = 0;
  if (m_host) m_host->GetDisplaySize(width, height);

  // Cursor.
  int32_t cursorX = 0, cursorY = 0;
  if (m_host) m_host->GetCursor(cursorX, cursorY);
  // A cursor exactly on the edge counts as inside: with a width of 800, x = 800 is inside and x =
  // 801 is outside.
  bool outside = cursorX < 0 || cursorY < 0 || cursorX > width || cursorY > height;
  // The arrow is requested only on the change from outside to inside; because m_cursorOutside
  // starts true, the first update with the cursor inside also requests it.
  if (!outside && m_cursorOutside && m_host) m_host->ShowArrowCursor();
  m_cursorOutside = outside;

  // Keyboard: a failed read leaves every key up this frame.
  std::memset(m_currentKeys, 0, sizeof m_currentKeys);
  if (m_devices) {
    m_devices->Poll();
    m_devices->ReadKeyboard(m_currentKeys);
  }
  ReadJoysticks();
  // The edges must be built before m_previousKeys is overwritten at the end of Update, because
  // they compare this poll with the last one.
  uint32_t events = BuildKeyLists();

  // Mouse position and movement.
  m_state.mouseDX = 0;
  m_state.mouseDY = 0;
  m_state.wheel = 0;
  int32_t oldX = m_state.mouseX, oldY = m_state.mouseY;
  // The upper bound is raised to 0 first, so a non-positive display size (including no host) pins
  // the position to 0 and std::clamp never gets an inverted range.
  m_state.mouseX = std::clamp(cursorX, 0, std::max(width, 0));
  m_state.mouseY = std::clamp(cursorY, 0, std::max(height, 0));
  // Movement is measured between clamped positions, so it includes any jump made by
  // SetMousePosition since the last update; for example, a recorded x of 100 and a cursor at 130
  // give mouseDX 30.
  m_state.mouseDX = m_state.mouseX - oldX;
  m_state.mouseDY = m_state.mouseY - oldY;

  // Messages are consumed after the deltas are zeroed, so the wheel value set there survives;
  // their button bits join the key bits in one mask for Dispatch.
  events |= ConsumeMessages();
  // Swapping hands the collected text to the record without copying it; the clear then empties the
  // old record text that came back in the swap.
  m_state.typed.swap(m_typed);
  m_typed.clear();
  // Typed text reaches the listeners' key handler even without a key of its own this frame
  // (an input method's composed text).
  if (!m_state.typed.empty()) events |= kKeyDown;
  // The key bytes reach the record only now, after the lists are built and before Dispatch, so
  // listeners see this poll.
  std::memcpy(m_state.keyboard.keys, m_currentKeys, sizeof m_currentKeys);
  Dispatch(events);

  // Alt+Enter, with the left Alt key only and a newly pressed Return.
  if (m_state.keyboard.IsKeyDown(kKeyLeftAlt) && m_state.keyboard.WasKeyPressed(kKeyReturn) && m_host)
    m_host->ToggleFullScreen();

  // Saved last, as the baseline that BuildKeyLists compares the next poll against.
  std::memcpy(m_previousKeys, m_currentKeys, sizeof m_currentKeys);
}

void APIInput::HideEdges(bool hidden) {
  // Repeated calls with the same value do nothing, so a second hide cannot overwrite the stashed
  // edges with the ones already emptied.
  if (hidden == m_edgesHidden) return;
  m_edgesHidden = hidden;
  KeyboardState& k = m_state.keyboard;
  if (hidden) {
    // Only the edges, the deltas and the text are stashed; the key bytes, the held list, the mouse
    // position, the buttons and the joysticks stay visible while hidden.
    m_hiddenPressed.swap(k.pressed);
    m_hiddenReleased.swap(k.released);
    k.pressed.clear();
    k.released.clear();
    m_hiddenDX = std::exchange(m_state.mouseDX, 0);
    m_hiddenDY = std::exchange(m_state.mouseDY, 0);
    m_hiddenWheel = std::exchange(m_state.wheel, 0);
    m_hiddenTyped = std::exchange(m_state.typed, std::u16string());
  } else {
    k.pressed.swap(m_hiddenPressed);
    k.released.swap(m_hiddenReleased);
    m_state.mouseDX = m_hiddenDX;
    m_state.mouseDY = m_hiddenDY;
    m_state.wheel = m_hiddenWheel;
    m_state.typed.swap(m_hiddenTyped);
    m_hiddenTyped.clear();
  }
}

void APIInput::ReadJoysticks() {
  if (!m_devices) return;
  for (size_t i = 0; i < m_state.joysticks.size(); ++i) {
    JoystickState& j = m_state.joysticks[i];
    platform::JoystickReading r;
    if (!m_devices->ReadJoystick(i, r)) {
      // A controller that cannot be read keeps nothing held down.
      ClearReading(j);
      continue;
    }
    j.lX = r.axes[0];
    j.lY = r.axes[1];
    j.lZ = r.axes[2];
    j.lRx = r.axes[3];
    j.lRy = r.axes[4];
    j.lRz = r.axes[5];
    std::memcpy(j.sliders, r.sliders, sizeof j.sliders);
    std::memcpy(j.pov, r.pov, sizeof j.pov);
    std::memcpy(j.buttons, r.buttons, sizeof j.buttons);
  }
}

uint32_t APIInput::BuildKeyLists() {
  KeyboardState& k = m_state.keyboard;
  k.pressed.clear();
  k.released.clear();
  k.held.clear();
  uint32_t events = 0;
  for (int code = 0; code < 256; ++code) {
    // Bit 7 alone decides whether a key is down. For example, a byte of 0x80 now and 0x00 before
    // puts the code in both pressed and held and raises kKeyDown.
    bool now = (m_currentKeys[code] & 0x80) != 0;
    bool before = (m_previousKeys[code] & 0x80) != 0;
    if (now && !before) {
      k.pressed.push_back(uint8_t(code));
      k.held.push_back(uint8_t(code));
      events |= kKeyDown;
    } else if (!now && before) {
      k.released.push_back(uint8_t(code));
      events |= kKeyUp;
    } else if (now && before) {
      k.held.push_back(uint8_t(code));
      events |= kKeyHeld;
    } else if (m_pressMessages[code]) {
      // Pressed and released again between two polls: pressed and released this frame.
      k.pressed.push_back(uint8_t(code));
      k.released.push_back(uint8_t(code));
      events |= kKeyDown | kKeyUp;
    }
  }
  // Press notes are cleared on every update whether they were used or not, so a key that is still
  // held when polled does not count as pressed a second time next frame.
  std::memset(m_pressMessages, 0, sizeof m_pressMessages);
  return events;
}

uint32_t APIInput::ConsumeMessages() {
  uint32_t events = 0;
  for (const InputMessage& m : m_queue) {
    // Any button other than left or right falls into slot 2, the middle one.
    int slot = m.button == MouseButton::Left ? 0 : m.button == MouseButton::Right ? 1 : 2;
    uint32_t up = slot == 0 ? kLeftUp : slot == 1 ? kRightUp : kMiddleUp;
    uint32_t down = slot == 0 ? kLeftDown : slot == 1 ? kRightDown : kMiddleDown;
    switch (m.kind) {
      case Kind::MouseMove:
      case Kind::NonClientMouseMove:
        events |= kMove;
        break;
      case Kind::Wheel:
        // Only the last wheel message of the frame is kept, not a sum: deltas of 120 and then -120
        // leave the wheel at -120.
        m_state.wheel = m.wheelDelta;
        events |= kWheel;
        break;
      case Kind::ButtonDown:
        // Button bytes persist between updates and change only on these messages; a press and a
        // release in the same frame leave the button up but raise both its down and up bits.
        m_state.buttons[slot] = 0x80;
        events |= down;
        break;
      case Kind::ButtonUp:
        m_state.buttons[slot] = 0;
        events |= up;
        break;
      default:
        break;
    }
  }
  m_queue.clear();
  return events;
}

bool APIInput::IsRegistered(MyControl* control) const {
  // Only the dispatched list is searched, which is what Dispatch needs in order to skip listeners
  // removed meanwhile.
  return std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end();
}

void APIInput::Dispatch(uint32_t events) {
  if (!events) return;
  // Listeners may register or unregister (themselves or others) while being called: walk
  // a copy, and call nobody who has left the list meanwhile.
  const std::vector<MyControl*> snapshot = m_controls;
  using Handler = void (MyControl::*)(const InputState*);
  // Each listener's handlers run in this order: key releases, presses and holds, then mouse
  // movement, button releases before button presses, and the wheel last.
  static constexpr std::pair<Event, Handler> kOrder[] = {
      {kKeyUp, &MyControl::OnKeyUp},
      {kKeyDown, &MyControl::OnKeyDown},
      {kKeyHeld, &MyControl::OnKeyHeld},
      {kMove, &MyControl::OnMouseMove},
      {kLeftUp, &MyControl::OnLeftButtonUp},
      {kRightUp, &MyControl::OnRightButtonUp},
      {kMiddleUp, &MyControl::OnMiddleButtonUp},
      {kLeftDown, &MyControl::OnLeftButtonDown},
      {kRightDown, &MyControl::OnRightButtonDown},
      {kMiddleDown, &MyControl::OnMiddleButtonDown},
      {kWheel, &MyControl::OnMouseWheel},
  };
  // Walks backwards, so the most recently registered listener is called first.
  for (size_t i = snapshot.size(); i-- > 0;) {
    MyControl* control = snapshot[i];
    for (const auto& [event, handler] : kOrder) {
      if (!(events & event)) continue;
      // This is checked before every handler call, so a listener that unregisters during one
      // handler gets none of its later handlers this frame.
      if (!IsRegistered(control)) break;
      (control->*handler)(&m_state);
    }
  }
}

void APIInput::RegisterControl(MyControl* control, bool dispatched) {
  // Null pointers and duplicates are ignored; the other list is searched too, so a pointer never
  // sits in both lists.
  if (!control || IsRegistered(control)) return;
  if (std::find(m_otherControls.begin(), m_otherControls.end(), control) != m_otherControls.end()) return;
  (dispatched ? m_controls : m_otherControls).push_back(control);
}

void APIInput::UnregisterControl(MyControl* control) {
  // Each list is walked from the back, so erasing an entry does not shift an entry that is still
  // to be checked.
  for (auto* list : {&m_controls, &m_otherControls})
    for (size_t i = list->size(); i-- > 0;)
      if ((*list)[i] == control) list->erase(list->begin() + std::ptrdiff_t(i));
}
