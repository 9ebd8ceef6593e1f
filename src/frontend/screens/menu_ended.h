// The game-ended screen (11): shown once a team has the wins the game needs, over the
// battle that was booked and closed before. It shows the winner and a table of the game's
// records, both built by the battle each time they are drawn, with the teams' round wins,
// and leads back to the main page. After a campaign level the player won it says which level
// is open now and offers it (or that the campaign is won).
#pragma once

#include <cstdint>
#include <string>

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
  static constexpr int32_t kScoreLine = 287;
  static constexpr int32_t kCampaignLine = 288;
  static constexpr int32_t kNextLevelButton = 289;
  // The label colour of the table's left column.
  static constexpr Argb kLabelGreen = 0xFF46DA3B;

  // The texts come from the scene's battle (none without one: the lines stay empty).
  explicit Menu_Ended(MainMenu* scene);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  // Finds what the game just won opens in the campaign.
  void Activate() override;

  // The campaign level the player's win opened (its index), or -1.
  int32_t GetOpenedLevel() const { return m_openedLevel; }
  bool IsCampaignWon() const { return m_campaignWon; }

 private:
  // A team the player steers has the wins the game needed.
  bool PlayerWon() const;
  std::u16string CampaignText() const;

  Level* m_level;
  GUIElement* m_nextLevel = nullptr;
  int32_t m_openedLevel = -1;
  bool m_campaignWon = false;
};
