/*
 * Reads the default teams and each team's worm count, control and start positions from key-value
 * nodes. Each Read first resets to defaults, so a null node or missing keys still leave a complete
 * setup. TeamSetup::Read makes one entry per TEAM child and hands the node to that entry's Read.
 */
#include "world/level/teamsetup.h"

#include <algorithm>

#include "engine/data/kvnode.h"

void TeamSetupEntry::Read(const KVNode* node) {
  wormCount = 1;
  control = u"DEFAULT";
  positions.assign(1, TeamPosition(0.0f, 0.0f, -1.0f));
  if (!node) return;
  if (node->Read(u"ANZ_WORMS", wormCount)) wormCount = std::clamp(wormCount, kMinWorms, kMaxWorms);
  node->Read(u"STEUERUNG", control);
  // Positions are replaced only when at least one POSITION child exists. If every child lacks x or
  // y, the list ends up empty.
  if (node->CountChildren(u"POSITION") == 0) return;
  positions.clear();
  // Stops at the first index where GetChild returns null.
  for (unsigned i = 0; const KVNode* position = node->GetChild(i, u"POSITION"); ++i) {
    const KVValue* x = position->GetValue(0);
    const KVValue* y = position->GetValue(1);
    // x and y are required; a position without them is left out rather than read past.
    if (!x || !y) continue;
    const KVValue* third = position->GetValue(2);
    positions.emplace_back(float(x->AsDouble()), float(y->AsDouble()),
                           third ? float(third->AsDouble()) : 1.0f);
  }
}

void TeamSetup::Read(const KVNode* node) {
  teamCount = 2;
  slots.assign(2, TeamSetupEntry());
  if (!node) return;
  if (node->Read(u"ANZ_TEAMS", teamCount)) teamCount = std::clamp(teamCount, kMinTeams, kMaxTeams);
  // teamCount is not tied to the slots: ANZ_TEAMS 4 with two TEAM children gives a count of 4 and
  // two slots.
  if (node->CountChildren(u"TEAM") == 0) return;
  slots.clear();
  for (unsigned i = 0; const KVNode* team = node->GetChild(i, u"TEAM"); ++i) slots.emplace_back().Read(team);
}
