// The screens of the main scene, created once in the order the scene keeps them. A new
// screen: a class in this folder (one file pair per screen) deriving from Menu, and its line
// in CreateScreens.
#pragma once

#include <memory>
#include <vector>

class MainMenu;
class Menu;

std::vector<std::unique_ptr<Menu>> CreateScreens(MainMenu& scene);
