// What the setup screens hand to the main scene to start a battle: the teams of the match
// (how many of each team's worms play, and where some of them start) and its rules.
#pragma once

#include <cstdint>
#include <vector>

class LevelInfo;
class Mannschaft;

// A start place of a team's worm; used only when its weight is above 0.
struct MatchStartPosition {
  float x = 0.0f;
  float y = 0.0f;
  float weight = 0.0f;
};

struct MatchTeam {
  Mannschaft* team = nullptr;  // the roster's, not owned
  int32_t wormCount = 0;       // how many of its worms take part; 0 or less: all
  std::vector<MatchStartPosition> positions;
};

struct MatchSetup {
  std::vector<MatchTeam> teams;
  int32_t reserved = 0;
  int32_t wins = 1;            // round wins that end the game
  int32_t turnTime = 45;       // seconds
  double gravity = 1.0;        // factor on the level's gravity
  double wind = 1.0;           // factor on the wind
  LevelInfo* level = nullptr;  // not owned; its gravity is scaled while the battle starts
  // A level of the campaign: its next rounds replay it with the campaign's rules.
  bool campaign = false;
};
