// Key bindings, their press histories and the human control's queries.
#include "battle/control/humansteuerung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "engine/input/apiinput.h"
#include "platform/input.h"
#include "platform/text.h"

namespace {

// The binding's first two samples: neither down nor pressed, both times set to `now`. Previous()
// therefore has a sample from the start, and IsSinglePress can tell this blank one from a real
// earlier press because its pressed flag is clear.
InputSample Blank(uint32_t now) {
  InputSample s;
  s.pressTime = s.releaseTime = now;
  return s;
}

// The key configuration being read: the shipped defaults or the player's own file.
std::string Source() { return platform::U16ToUtf8(content::FileScope::Current()); }

// Only the one value is skipped; the rest of the binding still loads.
void Dropped(const char* list, int32_t value) {
  std::fprintf(stderr, "Krumbolt: %s: %s value %d names no input and is ignored\n", Source().c_str(), list,
               value);
}

// A whole number in decimal, with blanks around it and a sign allowed: what the writer
// writes. Anything else (a word, a fraction, a number beyond 32 bits) does not read.
bool ReadWhole(const KVValue& value, int32_t& out) {
  // Trace for " -12 ": blanks trimmed at both ends, the sign read as negative, digits give 12, so
  // out becomes -12. A lone sign leaves nothing after it and fails.
  const std::u16string& text = value.Text();
  size_t i = 0, end = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  while (i < end && blank(text[i])) ++i;
  while (end > i && blank(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == end) return false;
  int64_t number = 0;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    number = number * 10 + (text[i] - u'0');
    // The running value may reach INT32_MAX + 1 so that "-2147483648" reads, while "2147483648"
    // fails the range check below. Stopping here also keeps a long run of digits from overflowing
    // int64.
    if (number > int64_t(INT32_MAX) + 1) return false;
  }
  number = negative ? -number : number;
  if (number > INT32_MAX || number < INT32_MIN) return false;
  // `out` is written only on success, so callers keep their old value when the text does not read.
  out = int32_t(number);
  return true;
}

// Reads every value of one list of the block; false, with a message, at the first that
// does not read.
bool ReadNumbers(const KVNode* block, std::u16string_view list, int32_t action, std::vector<int32_t>& out) {
  // A list the block lacks reads as empty. This is no error, and Read then clears that list.
  const KVNode* node = block->GetChild(0, list);
  if (!node) return true;
  for (unsigned i = 0; i < node->GetValueCount(); ++i) {
    int32_t number = 0;
    if (!ReadWhole(*node->GetValue(i), number)) {
      std::fprintf(stderr,
                   "Krumbolt: %s: %s value \"%s\" of action %d does not read; the action keeps "
                   "its binding\n",
                   Source().c_str(), platform::U16ToUtf8(list).c_str(),
                   platform::U16ToUtf8(node->GetValue(i)->Text()).c_str(), action);
      return false;
    }
    out.push_back(number);
  }
  return true;
}

// Pairs (value 2k, value 2k + 1) = (number, joystick); an odd last value has no partner.
void ReadPairs(const std::vector<int32_t>& values, const char* list, int32_t numberLimit,
               std::vector<KeyBinding::JoyInput>& out) {
  // Trace for values {3, 0, 5}: one pair with number 3 on joystick 0. The 5 has no partner and is
  // dropped without a message.
  for (size_t k = 0; k + 1 < values.size(); k += 2) {
    const int32_t number = values[k];
    const int32_t joystick = values[k + 1];
    // A limit of 0 means no upper bound, as for axes. The message names the joystick when it is
    // negative, otherwise the number.
    if (joystick < 0 || number < 0 || (numberLimit > 0 && number >= numberLimit)) {
      Dropped(list, joystick < 0 ? joystick : number);
      continue;
    }
    // The file holds the number before the joystick, but JoyInput holds the joystick first.
    out.emplace_back(joystick, number);
  }
}

template <class T>
void WriteList(KVNode* block, std::u16string name, const std::vector<T>& values) {
  KVNode* child = block->AddChild(std::move(name));
  for (T v : values) child->InsertValue(std::make_unique<KVValue>(int(v)));
}

// Writes the number before the joystick, the order ReadPairs reads back.
void WritePairs(KVNode* block, std::u16string name, const std::vector<KeyBinding::JoyInput>& pairs) {
  KVNode* child = block->AddChild(std::move(name));
  for (const auto& [joystick, number] : pairs) {
    child->InsertValue(std::make_unique<KVValue>(int(number)));
    child->InsertValue(std::make_unique<KVValue>(int(joystick)));
  }
}

}  // namespace

// ---- KeyBinding ----------------------------------------------------------------

KeyBinding::KeyBinding(int32_t action_, uint32_t now) : action(action_), m_history{Blank(now), Blank(now)} {}

void KeyBinding::Update(const InputState& input, double step, uint32_t now) {
  InputSample s;
  s.pressTime = s.releaseTime = now;
  // The sample starts with min 1.0 and max 0.0. A key press sets both to 1.0, and an axis at 0.4
  // alongside it lowers min to 0.4.
  auto press = [&](double strength) {
    s.down = true;
    s.minStrength = std::min(s.minStrength, strength);
    s.maxStrength = std::max(s.maxStrength, strength);
  };
  for (uint8_t key : keys)
    if (input.keyboard.IsKeyDown(key)) press(1.0);
  for (int32_t button : mouseButtons)
    if (button >= 0 && button < kMouseButtons && input.buttons[button] > 127) press(1.0);
  for (int32_t axis : mouseAxes) {
    const double value = std::fabs(input.GetMouseAxis(axis));
    // Mouse axes have no dead zone: any movement presses.
    if (value > 0.0) press(value);
  }
  const size_t joysticks = input.JoystickCount();
  for (const auto& [joystick, button] : joyButtons)
    if (joystick >= 0 && size_t(joystick) < joysticks &&
        input.joysticks[size_t(joystick)].IsButtonDown(button))
      press(1.0);
  for (const auto& [joystick, axis] : joyAxes) {
    if (joystick < 0 || size_t(joystick) >= joysticks) continue;
    const double value = std::fabs(input.joysticks[size_t(joystick)].GetAxis(axis));
    // Joystick axes count only beyond the dead zone, so 0.2 does not press while 0.3 does.
    if (value > kJoystickDeadZone) press(value);
  }

  // Three transitions. Up to down appends a new press and drops the oldest samples beyond ten.
  // Down to down extends the current press. Down to up stamps the release. Up to up changes
  // nothing.
  InputSample& last = m_history.back();
  if (!last.down && s.down) {
    s.pressed = true;
    m_history.push_back(s);
    while (m_history.size() > kHistoryLimit) m_history.erase(m_history.begin());
  } else if (last.down && s.down) {
    last.heldSeconds += step;
    last.minStrength = std::min(last.minStrength, s.minStrength);
    last.maxStrength = std::max(last.maxStrength, s.maxStrength);
  } else if (last.down && !s.down) {
    last.down = false;
    last.releaseTime = now;
  }
  // Runs after a release is stamped, so a sample released this frame already carries one step, for
  // example 0.016 s.
  AgeReleased(step);
}

bool KeyBinding::Read(const KVNode* block) {
  // No block unbinds the action entirely.
  if (!block) {
    keys.clear();
    mouseButtons.clear();
    mouseAxes.clear();
    joyButtons.clear();
    joyAxes.clear();
    return true;
  }
  // Everything is read before anything changes: a value that does not read leaves the
  // action as it was (its default), rather than bind it to what a broken number becomes.
  std::vector<int32_t> keyValues, buttonValues, axisValues, joyButtonValues, joyAxisValues;
  if (!ReadNumbers(block, u"KEYS", action, keyValues) ||
      !ReadNumbers(block, u"MOUSE_BUTTONS", action, buttonValues) ||
      !ReadNumbers(block, u"MOUSE_AXIS", action, axisValues) ||
      !ReadNumbers(block, u"JOY_BUTTONS", action, joyButtonValues) ||
      !ReadNumbers(block, u"JOY_AXIS", action, joyAxisValues))
    return false;
  std::vector<uint8_t> newKeys;
  for (int32_t value : keyValues) {
    // Key codes are eight bits; a larger number stands for its low eight, as it always has.
    const uint8_t code = uint8_t(value);
    if (platform::ScancodeFromDik(code) == 0) {
      std::fprintf(stderr,
                   "Krumbolt: %s: KEYS value %d of action %d names no key; the action keeps its "
                   "binding\n",
                   Source().c_str(), value, action);
      return false;
    }
    newKeys.push_back(code);
  }
  std::vector<int32_t> newButtons;
  // Out-of-range mouse buttons are only dropped, unlike unknown keys, which reject the block.
  for (int32_t button : buttonValues) {
    if (button >= 0 && button < kMouseButtons)
      newButtons.push_back(button);
    else
      Dropped("MOUSE_BUTTONS", button);
  }
  std::vector<JoyInput> newJoyButtons, newJoyAxes;
  ReadPairs(joyButtonValues, "JOY_BUTTONS", kJoystickButtons, newJoyButtons);
  ReadPairs(joyAxisValues, "JOY_AXIS", 0, newJoyAxes);
  // The block's own action number may override the one given at construction. When it does not
  // read, ReadWhole leaves `action` unchanged.
  if (const KVValue* number = block->Find(u"STEUERUNG")) ReadWhole(*number, action);
  // The lists are assigned only here, after every check has passed.
  keys = std::move(newKeys);
  mouseButtons = std::move(newButtons);
  mouseAxes = std::move(axisValues);
  joyButtons = std::move(newJoyButtons);
  joyAxes = std::move(newJoyAxes);
  return true;
}

void KeyBinding::Write(KVNode* block) const {
  // All six children are written even when empty, so reading the block back replaces every list.
  if (!block) return;
  block->AddChildWith(u"STEUERUNG", int(action));
  WriteList(block, u"KEYS", keys);
  WriteList(block, u"MOUSE_BUTTONS", mouseButtons);
  WriteList(block, u"MOUSE_AXIS", mouseAxes);
  WritePairs(block, u"JOY_BUTTONS", joyButtons);
  WritePairs(block, u"JOY_AXIS", joyAxes);
}

// ---- HumanSteuerung ------------------------------------------------------------

HumanSteuerung::HumanSteuerung(APIContext* context, TimerClock* clock)
    : Steuerung(u"DEFAULT"), m_context(context), m_clock(clock) {
  const uint32_t now = Now();
  m_bindings.reserve(Aktion::kCount);
  // Bindings are created in action order, so each one's index equals its action, which Binding()
  // relies on.
  for (int32_t a = 0; a < Aktion::kCount; ++a) m_bindings.emplace_back(a, now);
  SetDefaultBindings();
}

uint32_t HumanSteuerung::Now() const { return (m_clock ? *m_clock : SystemTimerClock()).TickCount(); }

void HumanSteuerung::SetDefaultBindings() {
  // One entry per action, indexed by action number; empty entries leave that action without keys.
  static const std::vector<uint8_t> kKeys[Aktion::kCount] = {
      {203, 30}, {205, 32}, {200, 17}, {208, 31}, {57}, {42, 54},  {28, 18}, {14, 16}, {},
      {},        {},        {207, 46}, {2},       {3},  {4},       {5},      {6},      {7},
      {8},       {9},       {10},      {11},      {15}, {211, 49}, {1}};
  for (KeyBinding& b : m_bindings) {
    b.keys = kKeys[b.action];
    b.mouseButtons.clear();
    b.mouseAxes.clear();
    b.joyButtons.clear();
    b.joyAxes.clear();
  }
  // The three mouse buttons are bound after the loop has cleared them on every action.
  m_bindings[Aktion::kTarget].mouseButtons = {0};
  m_bindings[Aktion::kWeaponPanel].mouseButtons = {1};
  m_bindings[Aktion::kCameraDrag].mouseButtons = {2};
}

void HumanSteuerung::Update() {
  // Without a context input the empty kNothing state is used; without a timer the step is 0, so
  // released samples do not age.
  APIContext* context = m_context ? m_context : APIContext::Get();
  const InputState* input = context->input ? context->input->GetInputState() : nullptr;
  const double step = context->timer ? context->timer->realStep : 0.0;
  static const InputState kNothing;
  Update(input ? *input : kNothing, step, Now());
}

namespace {

// No key, no mouse button, no mouse movement and no controller: no binding can be pressed.
bool NothingPressed(const InputState& input) {
  // Any connected joystick rules out the shortcut, since its state is not inspected here.
  if (input.mouseDX != 0 || input.mouseDY != 0 || input.wheel != 0 || !input.joysticks.empty()) return false;
  uint8_t any = 0;
  // Only the high bit of each byte marks a held button or key.
  for (uint8_t b : input.buttons) any |= uint8_t(b & 0x80);
  for (uint8_t k : input.keyboard.keys) any |= uint8_t(k & 0x80);
  return any == 0;
}

}  // namespace

void HumanSteuerung::Update(const InputState& input, double step, uint32_t now) {
  // Most frames nobody touches anything: then each binding only ages its samples, and
  // reading every binding's inputs one by one would find nothing.
  if (NothingPressed(input) && std::none_of(m_bindings.begin(), m_bindings.end(),
                                            [](const KeyBinding& b) { return b.Current().down; })) {
    for (KeyBinding& b : m_bindings) b.AgeReleased(step);
    return;
  }
  for (KeyBinding& b : m_bindings) b.Update(input, step, now);
}

void HumanSteuerung::Save(KVNode* node) const {
  if (!node) return;
  Steuerung::Save(node);
  // One TASTE block per binding, in action order, after the base class's own part.
  for (const KeyBinding& b : m_bindings) b.Write(node->AddChild(u"TASTE"));
}

void HumanSteuerung::Load(const KVNode* node) {
  if (!node) return;
  Steuerung::Load(node);
  // TASTE blocks beyond the action count are never looked at.
  const unsigned blocks = std::min(node->CountChildren(u"TASTE"), unsigned(Aktion::kCount));
  for (unsigned i = 0; i < blocks; ++i) {
    const KVNode* block = node->GetChild(i, u"TASTE");
    const KVValue* number = block->Find(u"STEUERUNG");
    int32_t action = -1;
    // A block without STEUERUNG is skipped, and that action keeps its binding.
    if (!number) continue;
    // An action number that does not read names no action (it would read as action 0).
    if (!ReadWhole(*number, action) || !IsAction(action)) {
      std::fprintf(stderr,
                   "Krumbolt: %s: a TASTE block for action \"%s\" names no action and is "
                   "ignored\n",
                   Source().c_str(), platform::U16ToUtf8(number->Text()).c_str());
      continue;
    }
    // Read's false result needs no handling here: the binding is left as it was and the message
    // has already been printed.
    m_bindings[size_t(action)].Read(block);
  }
}

// Trace: previous press at tick 1000 and current at 1100 gives a gap of 100 ms, under 250, which
// is a double press and not single. Current at 1400, released for 0.3 s, is single.
bool HumanSteuerung::IsSinglePress(int action, int mask) const {
  if (!IsAction(action)) return false;
  const KeyBinding& b = Binding(action);
  const InputSample* previous = b.Previous();
  const InputSample& current = b.Current();
  if (!previous || !current.pressed || Masked(current, mask)) return false;
  // A blank sample before the first press of a control is no earlier press: the first
  // press counts like any other.
  if (previous->pressed && uint32_t(current.pressTime - previous->pressTime) < kPressWindowMs) return false;
  // A single press is reported only after the window has passed since release, so a quick second
  // press can still make it a double.
  return !current.down && current.releasedSeconds >= KeyBinding::kPressWindow;
}

bool HumanSteuerung::IsDoublePress(int action, int mask) const {
  if (!IsAction(action)) return false;
  const KeyBinding& b = Binding(action);
  const InputSample* previous = b.Previous();
  const InputSample& current = b.Current();
  if (!previous || !current.pressed || !previous->pressed || Masked(current, mask)) return false;
  // A double press is true from the frame the second press is recorded, and stays true while it is
  // held.
  return uint32_t(current.pressTime - previous->pressTime) < kPressWindowMs;
}

bool HumanSteuerung::IsDown(int action, int mask) const {
  if (!IsAction(action)) return false;
  const InputSample& current = Binding(action).Current();
  // With mask kRaw, consumption is ignored.
  return current.down && !Masked(current, mask);
}

bool HumanSteuerung::IsConsumed(int action, int mask) const {
  return IsAction(action) && (Binding(action).Current().consumed & mask) != 0;
}

void HumanSteuerung::Consume(int action, int mask) {
  // Only the current sample is marked. The next press appends a fresh sample with consumed 0, so
  // consumption lasts until then.
  if (IsAction(action)) Binding(action).Current().consumed |= mask;
}

void HumanSteuerung::ConsumeAll() {
  // Marks the current sample of every binding with all three consumption kinds at once.
  for (KeyBinding& b : m_bindings) b.Current().consumed |= kPrimary | kSecondary | kTurnChange;
}
