// The battle the scene's tests play without the setup screens: the roster's first two teams
// that field worms (new ones where it has fewer) on the menu level, the second team with
// `opponent`'s control, one round won, the battle's draws from `seed`. The first battle plays
// on the menu level's world when that was built already.
#pragma once

#include <cstdint>
#include <string>

class MainMenu;

bool StartMenuBattle(MainMenu& menu, const std::u16string& opponent, uint32_t seed);
