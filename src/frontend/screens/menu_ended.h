// The game-ended screen (11): shown once a team has the wins the game needs, over the
// battle that was booked and closed before. It shows the winner and a table of the game's
// records, both built by the battle each time they are drawn, and leads back to the main
// page.
#pragma once

#include <cstdint>

#include "frontend/menu.h"

class Level;

class Menu_Ended : public Menu {
 public:
  static constexpr int32_t kRoot = 281;
  static constexpr int32_t kHeadline = 282;
  static constexpr int32_t kWinnerLine = 283;
  static constexpr int32_t kLeftColumn = 284;
  static constexpr int32_t kRightColumn = 285;
  static constexpr int32_t kEndButton = 286;
  // The label colour of the table's left column.
  static constexpr Argb kLabelGreen = 0xFF46DA3B;

  // The texts come from the scene's battle (none without one: the lines stay empty).
  explicit Menu_Ended(MainMenu* scene);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;

 private:
  Level* m_level;
};
