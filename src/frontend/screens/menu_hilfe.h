// The help screen (5): one page of the help book at a time in the page area of its
// backdrop, the buttons for the previous and the next page, the page counter and the way
// back to where help was opened (the main page, the pause screen or the battle).
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/hilfeseiten.h"
#include "frontend/menu.h"

class Menu_Hilfe : public Menu {
 public:
  enum : int32_t { kRoot = 32, kPrevButton = 33, kPageCounter = 34, kNextButton = 35, kBackButton = 36 };
  static constexpr const char16_t* kBookFile = u"Hilfe\\hilfe.hlp";
  // The page area on the backdrop, in reference pixels.
  static constexpr double kPageLeft = 199, kPageTop = 146, kPageWidth = 600, kPageHeight = 450;

  // Reads the book.
  explicit Menu_Hilfe(MainMenu* scene);
  ~Menu_Hilfe() override;

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  // Escape goes back as the back button does.
  void OnKeyDown(const InputState* state) override;

  HilfeSeiten& Book() { return *m_book; }
  // "current / count", both counted from 1 (0 / 0 without pages).
  std::u16string CounterText() const;
  // Where the page is drawn on the screen.
  Rect PageArea() const;

 private:
  void GoBack();

  std::unique_ptr<HilfeSeiten> m_book;
  double m_scale = 1.0;
};
