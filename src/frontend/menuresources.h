// The menus' shared resources: the two click sounds and the two menu sprite tables, each
// entry at a fixed index that the screens name, filled once behind the loading screen; and
// the reference layout (the size of the main page's backdrop) scaled to the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/graphics/gfxtypes.h"

class DataArchive;
class SoundCache;
class SoundSet;
class TexturDefCache;
class TexturPart;

// Indexes of KlickSounds.
enum KlickSound : int32_t { kKlickMenu = 0, kKlickGame = 1, kKlickSoundCount = 2 };

// Indexes of MenuSprites: entry 0 is the whole image "misc.png", 1 to 51 the parts of
// "menu.prt". "_M" is the hover look of the sprite before it.
enum MenuSprite : int32_t {
  kMiscImage = 0,
  kButton100x65,
  kButton100x65M,
  kButton200x65,
  kButton200x65M,
  kButton300x65,
  kButton300x65M,
  kButton400x65,
  kButton400x65M,
  kButton65x65,
  kButton65x65M,
  kFenster800x600,
  kFenster300x400,
  kFenster400x200,
  kFenster300x265,
  kPfeilLeft,
  kPfeilLeftM,
  kPfeilRight,
  kPfeilRightM,
  kPfeilUp,
  kPfeilUpM,
  kPfeilDown,
  kPfeilDownM,
  kWeiss50x50,
  kLeiste200x65,
  kZeigerOben,
  kZeigerUnten,
  kButtonPlus,
  kButtonPlusM,
  kButtonMinus,
  kButtonMinusM,
  kButtonGravitation,
  kButtonZeit,
  kButtonWind,
  kButtonRunden,
  kButtonAnzahl,
  kButtonInvert,
  kButtonInvertM,
  kCheckC,
  kCheckCM,
  kCheckUC,
  kCheckUCM,
  kDeutschC,
  kDeutschCM,
  kDeutschUC,
  kDeutschUCM,
  kEnglischC,
  kEnglischCM,
  kEnglischUC,
  kEnglischUCM,
  kCopyrightGer,
  kCopyrightEng,
  kMenuSpriteCount
};

// Indexes of MenuSpritesNeu, the parts of "menu_neu.prt". "_m" (here M) is the hover or
// selected look of the sprite before it.
enum MenuSpriteNeu : int32_t {
  kSpriteBorderTop = 0,
  kSpriteBorderBottom,
  kSpriteBorderLeft,
  kSpriteBorderRight,
  kBgMainmenu,
  kBgOptionen,
  kBgCreditsGer,
  kBgCreditsEng,
  kBgTeam,
  kBgTeam2,
  kBgTeam3,
  kBgFreiesSpiel,
  kBgSelectTeam,
  kBgSelectTeamNothingCreated,
  kBgNextRound,
  kBgKampagne,
  kBgLevelEnd,
  kBgHelp,
  kButtonMainmenu,
  kButtonMainmenuM,
  kButtonX,
  kButtonXM,
  kButtonBack,
  kButtonBackM,
  kButtonPrev,
  kButtonPrevM,
  kButtonNext,
  kButtonNextM,
  kPanelSmall,
  kPanelNormal,
  kButtonGer,
  kButtonGerM,
  kButtonEng,
  kButtonEngM,
  kButtonNormal,
  kButtonNormalM,
  kButtonTeamAdd,
  kButtonTeamAddM,
  kButtonTeamDel,
  kButtonTeamDelM,
  kButtonOk,
  kButtonOkM,
  kButtonNamen,
  kButtonNamenM,
  kOverlayButtonNamenSelected,
  kButtonNamenWide,
  kButtonNamenWideM,
  kOverlayButtonNamenSelectedWide,
  kIconHuman,
  kIconHuman2,
  kIconKi,
  kIconKi2,
  kDraggable,
  kIconKiDiff0,
  kIconKiDiff1,
  kIconKiDiff2,
  kPanelColor,
  kButtonEditInput,
  kButtonEditInputM,
  kButtonMinusNeu,
  kButtonMinusNeuM,
  kButtonPlusNeu,
  kButtonPlusNeuM,
  kButtonPrevMini,
  kButtonPrevMiniM,
  kButtonNextMini,
  kButtonNextMiniM,
  kButtonStart,
  kButtonStartM,
  kButtonXMini,
  kButtonXMiniM,
  kButtonAdd,
  kButtonAddM,
  kButtonSpeachBubble,
  kPanelTeam,
  kButtonAddTeam,
  kButtonAddTeamM,
  kButtonXBorder,
  kButtonXBorderM,
  kButtonStartGranate,
  kButtonStartGranateM,
  kIconAutoCreate,
  kIconLock,
  // The languages after the first two: their flags and their credits.
  kButtonRus,
  kButtonRusM,
  kButtonFra,
  kButtonFraM,
  kBgCreditsRus,
  kBgCreditsFra,
  kMenuSpriteNeuCount
};

// The names of the sprites by index, as the definition files spell them.
extern const char16_t* const kMenuSpriteNames[kMenuSpriteCount];
extern const char16_t* const kMenuSpriteNeuNames[kMenuSpriteNeuCount];
// The order in which the parts of "menu_neu.prt" are loaded (each stored at its index).
extern const int32_t kMenuSpriteNeuLoadOrder[kMenuSpriteNeuCount];

// The program's tables. They point into the texture and sound caches of the engine that
// filled them, so they are emptied (ClearMenuResources) before that engine goes.
extern std::vector<SoundSet*> KlickSounds;
extern std::vector<const TexturPart*> MenuSprites;
extern std::vector<const TexturPart*> MenuSpritesNeu;

// Fills KlickSounds once (entry 1, then entry 0); takes no loading steps.
void LoadMenuSounds(SoundCache* cache, const DataArchive* archive);
// Fills both sprite tables once, calling step once per entry (141 in all); the loading
// screen's step decides whether a frame is drawn. A second call changes nothing and takes no
// step. A sprite that cannot be loaded stays null.
void LoadMenuSprites(TexturDefCache* cache, const std::function<void()>& step, const DataArchive* archive);
void ClearMenuResources();
// Gives back the memory of the pages' backdrop pictures (their images, on the CPU and on the
// device) while a battle plays: each is read again where it is next drawn. Pictures never
// read yet hold nothing and are left as they are.
void ReleaseMenuBackdrops(TexturDefCache* cache);
// Starts reading the images of these entries of MenuSpritesNeu ahead of their first draw, on
// a thread beside the loading (see TexturDefCache::ReadAhead); each image once.
void ReadMenuSpritesAhead(TexturDefCache* cache, const std::vector<int32_t>& indices);

// The entry, or null when the table has none there (not loaded, or missing).
const TexturPart* GetMenuSprite(int32_t index);
const TexturPart* GetMenuSpriteNeu(int32_t index);
SoundSet* GetKlickSound(int32_t index);

// The reference layout on a screen: the backdrop's size scaled by `scale` (set by the
// height, or by the width on a screen narrower than the backdrop's proportions) and centred.
struct MenuLayout {
  double scale = 1.0;
  double width = 0.0;  // reference size in reference pixels
  double height = 0.0;
  double left = 0.0;  // where the scaled layout starts on the screen
  double top = 0.0;
  // A rectangle given in reference pixels, on the screen.
  Rect Place(double x, double y, double w, double h) const;
};
// Without the backdrop sprite (or with an empty one) the reference is 1024 x 768.
MenuLayout ComputeMenuLayout(double screenWidth, double screenHeight);
MenuLayout ComputeMenuLayout(double screenWidth, double screenHeight, double referenceWidth,
                             double referenceHeight);
