// A turn with no battle above it: a worm on its own keeps one, and tests hand one in where
// they look at what the field's objects asked. It keeps what it is told and shows nothing;
// nothing counts its busy time down.
#pragma once

#include <string>
#include <vector>

#include "objects/base/battlelinks.h"

class LoneTurn final : public TurnLinks {
 public:
  struct Message {
    std::u16string text;
    Argb colour;
  };

  double GetBusyTime() const override { return busyTime; }
  void SetBusyTime(double seconds) override { busyTime = seconds; }
  void RequestPanel(PanelRequest request) override { panelRequest = request; }
  void RequestNextWorm() override { nextWormRequested = true; }
  bool IsSwitchOpen() const override { return switchOpen; }
  void SetSwitchOpen(bool open) override { switchOpen = open; }
  bool IsSwitchAlways() const override { return switchAlways; }
  Vector2 GetCursorPoint() const override { return cursorPoint; }
  void SetCursorPoint(const Vector2& point) override { cursorPoint = point; }
  void ShowMessage(const std::u16string& text, Argb colour, double, double) override {
    messages.push_back({text, colour});
  }

  double busyTime = 0.0;
  PanelRequest panelRequest = PanelRequest::kNone;
  bool nextWormRequested = false;
  bool switchOpen = false;
  bool switchAlways = false;
  Vector2 cursorPoint{0.0f, 0.0f};
  std::vector<Message> messages;
};
