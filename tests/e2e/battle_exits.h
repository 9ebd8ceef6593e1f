// What the tests of leaving and ending a battle share: starting a battle of two roster
// teams, wiping a team out, the pause's blur and the roster file as it stands on disk.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/data/kvnode.h"
#include "engine/data/playerfile.h"
#include "frontend/matchsetup.h"
#include "frontend/menu.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_ended.h"
#include "frontend/screens/menu_levelpause.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "posteffects/mype_effectcombination.h"
#include "posteffects/posteffectanimator.h"
#include "posteffects/posteffectlibrary.h"

namespace battle_exits {

inline constexpr uint8_t kEscape = 0x01;
inline constexpr int32_t kHelpBack = 36;
inline constexpr int32_t kOptionsBack = 9;

// A free game of two teams of the roster, won with one round (a fresh player's roster has no
// teams: they are made here).
inline void StartBattle(MenuDriver& game) {
  ASSERT_TRUE(game.startFreeGame(2, 1));
  ASSERT_TRUE(game.scene().GetBattle()->IsRunning())
      << platform::U16ToUtf8(game.scene().GetBattle()->GetError());
}

inline void GoTo(MenuDriver& game, int32_t id) {
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == id; }, 5)) << "screen " << id;
  game.step();
}

inline Menu_LevelPause& Pause(MenuDriver& game) {
  return *static_cast<Menu_LevelPause*>(game.screen(Menu::kPause));
}

// The blur's amount, or -1 while its effect is not on the active list.
inline float Blur(MenuDriver& game) {
  const MyPostEffectAnimator* animator = Pause(game).GetBlurAnimator();
  PostEffectLibrary* effects = game.globals().GetPostEffects();
  if (!animator || !effects || !effects->IsOnActiveList(animator->GetEffect())) return -1.0f;
  auto* combination = dynamic_cast<MyPE_EffectCombination*>(animator->GetEffect());
  const MyPostEffect* mix = combination ? combination->FindEffect(u"MenuBlurMix") : nullptr;
  return mix ? mix->ParamF_1() : -1.0f;
}

inline bool Running(MenuDriver& game) { return game.level().GetState() & Level::kRunning; }
inline bool TimerPaused(MenuDriver& game) { return game.context().timer->paused; }

struct Standing {
  int32_t won = 0, lost = 0;
};
// Each team's wins and losses as the roster file holds them now.
inline std::map<std::u16string, Standing> RosterFile(MenuDriver& game) {
  std::map<std::u16string, Standing> out;
  PlayerFile file = LoadPlayerFile(platform::Utf8ToU16(game.userFile("teams.man").string()), u"TEAMS");
  if (file.state != PlayerFileState::Read || !file.root) return out;
  for (unsigned i = 0; i < file.root->CountChildren(u"MANNSCHAFT"); ++i) {
    const KVNode* team = file.root->GetChild(i, u"MANNSCHAFT");
    std::u16string name;
    Standing s;
    team->Read(u"NAME", name);
    team->Read(u"ANZ_WON", s.won);
    team->Read(u"ANZ_LOST", s.lost);
    out[name] = s;
  }
  return out;
}

// Every worm of the team falls when the turn ends, which is at once.
inline void WipeOut(MenuDriver& game, Mannschaft* team) {
  for (Worm* worm : team->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  game.level().SetTurnTimeLeft(0.2);
}

// A game of two roster teams that needs `wins` round wins, started as the setup screens start
// one: the scene's match list holds the teams.
inline void StartGame(MenuDriver& game, int32_t wins) {
  while (game.roster().Teams().size() < 2)
    game.roster().AddTeam(std::make_unique<Mannschaft>(game.roster(), true));
  std::vector<MatchTeam>& match = game.scene().GetMatchTeams();
  match.clear();
  for (size_t i = 0; i < 2; ++i) match.push_back({game.roster().Teams()[i].get(), 0, {}});
  MatchSetup setup;
  setup.teams = match;
  setup.wins = wins;
  setup.level = game.scene().GetMenuLevel();
  ASSERT_TRUE(game.scene().StartLevel(setup, true));
  GoTo(game, Menu::kIngame);
}

}  // namespace battle_exits
