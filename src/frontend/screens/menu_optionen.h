// The options screen (6): display mode and full screen (pending until the player leaves
// through OK, then applied and every screen laid out again; Escape leaves without them),
// the particle amount, the sound and music volumes and the language (applied at once). The
// values live with their owners (graphics and sound managers, language table, game-wide
// object), which write them into the configuration at exit; the screen returns to where it
// was opened.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/menu.h"

class Menu_Optionen : public Menu {
 public:
  // Element ids: the backdrop and OK, then per row its label, value, minus and plus
  // (kRowLabel + 4 * row ...), then the two language buttons.
  enum : int32_t {
    kRoot = 8,
    kOkButton = 9,
    kRowLabel = 10,
    kRowValue = 11,
    kRowMinus = 12,
    kRowPlus = 13,
    kGermanButton = 30,
    kEnglishButton = 31,
    kRussianButton = 300,
    kFrenchButton = 301,
  };
  // A button per language the language table names, in this order: its element, the name
  // the table knows it by, its flag and the flag lit (hover, or the active language).
  struct LanguageButton {
    int32_t id;
    const char16_t* name;
    int32_t sprite, litSprite;
  };
  static const LanguageButton kLanguageButtons[4];
  enum Row : int32_t { kRowMode = 0, kRowFullscreen, kRowParticles, kRowSound, kRowMusic, kRowCount };
  static constexpr int32_t RowElement(int32_t row, int32_t first) { return first + 4 * row; }

  // The two values of "PARTIKEL": every earthStep-th removed pixel flies as earth, at most
  // maximum particles at once.
  struct ParticlePreset {
    int32_t earthStep;
    int32_t maximum;
    bool operator==(const ParticlePreset&) const = default;
  };
  static constexpr ParticlePreset kMany{5, 1500};
  static constexpr ParticlePreset kNormal{10, 1000};
  static constexpr ParticlePreset kFew{15, 750};
  // The presets the minus and plus buttons lead to from a first value, and the key of the
  // amount's label.
  static ParticlePreset FewerParticles(int32_t earthStep);
  static ParticlePreset MoreParticles(int32_t earthStep);
  static const char16_t* ParticleLabel(int32_t earthStep);

  explicit Menu_Optionen(MainMenu* scene);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  // Escape leaves without the pending display change; the rest was applied when chosen.
  void OnKeyDown(const InputState* state) override;

  // The language buttons show which language is active.
  void ApplyLanguage();
  // The language buttons built (those of the languages the table names), in their order.
  const std::vector<GUIElement*>& LanguageElements() const { return m_languageElements; }

  int32_t GetPendingModeIndex() const { return m_pendingModeIndex; }
  bool GetPendingFullscreen() const { return m_pendingFullscreen; }
  // The text an element shows (a value's formatted text, else its key's text).
  std::u16string ElementText(int32_t id) const;

 private:
  void ReloadPending();
  // Applies a pending display change (then every screen is built again) and returns to the
  // screen the options were opened from.
  void Leave();
  GUIElement* MakeRowElement(int32_t id, const char16_t* key, int32_t sprite, int32_t hoverSprite,
                             double width, double height, double fx, double fy);

  int32_t m_pendingModeIndex = 0;
  bool m_pendingFullscreen = false;
  std::vector<GUIElement*> m_languageElements;
};
