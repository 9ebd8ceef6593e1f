// The icons that show who plays a team, as the team choosers and slots draw them: a person
// or the computer (each with its second, team-coloured layer), and the computer's strength
// badge. Sprites are indexes of MenuSpritesNeu.
#pragma once

#include <cstdint>

class Mannschaft;
class SteuerungListe;

struct TeamIcons {
  int32_t icon = -1;   // icon_human or icon_ki
  int32_t icon2 = -1;  // icon_human_2 or icon_ki_2, drawn over it in the team's colour
  int32_t badge = -1;  // icon_ki_diff0 .. 2 for the three computer strengths; -1 otherwise
};

// A team whose control is not found, or is not a human control, is played by the computer.
TeamIcons IconsOfTeam(const Mannschaft& team, const SteuerungListe* controls);
