// The battle's messages: the upper panel (what happens to worms, weapons and crates), the
// lower panel (whose turn it is) and the list of fading lines beside the HUD. The level
// fills and steps them; the HUD places and draws them.
#pragma once

#include "engine/gui/messagepanel.h"

class APIContext;
class RectBoxDrawer;

struct BattleMessages {
  // The panels' boxes are drawn with `box`.
  explicit BattleMessages(APIContext* context = nullptr, RectBoxDrawer* box = nullptr)
      : upper(context, box), lower(context, box), lines(context) {}

  MessagePanel upper;
  MessagePanel lower;
  FadingTextList lines;
};
