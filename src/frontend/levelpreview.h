// A level's landscape in small, for the screens where a level is chosen (the free game, the
// next round, the campaign): the description's world built at the preview quality into a
// panel (game and foreground layers, no background layers), drawn clipped to the panel over
// a dark box with animated water along its bottom. Also the choices the level screens share:
// the location (random, or a setting of the catalogue) and the random seed text.
//
//   LevelPreview preview(globals, context);   // the water animations "Wellen" and "Wasser"
//   preview.SetPanel(rect);                   // after the screen's elements are built
//   level.SetSeedFromText(seed);              // the screen sets the level's seed ...
//   preview.Build(level, loadScreen, [&] { scene->Render(); });  // ... and builds
//   preview.Update(realStep);                 // each frame
//   preview.Draw(FadeColour());               // inside the screens' sprite batch
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/gfxtypes.h"

class Animation;
class APIContext;
class LevelInfo;
class MyGlobals;
class MyLoadScreen;
class SettingKatalog;
class Welt;

class LevelPreview {
 public:
  // The level quality of preview builds unless a screen sets its own.
  static constexpr double kQuality = 90.0;
  // The world keeps this far from the panel's edges.
  static constexpr int32_t kMargin = 10;
  static constexpr Argb kBoxColour = 0x4F000000;
  static constexpr Argb kWaterColour = 0x8F4BB0D1;
  // The water band without its animations: not faded with the screen.
  static constexpr Argb kPlainWaterColour = 0x7F0000FF;

  // Without a context the process-wide one; the water animations come from the game-wide
  // animation manager (none without them: the water is a plain band).
  LevelPreview(MyGlobals* globals, APIContext* context);
  ~LevelPreview();
  LevelPreview(const LevelPreview&) = delete;
  LevelPreview& operator=(const LevelPreview&) = delete;

  // The level quality of this preview's builds (kQuality unless a screen asks for another).
  void SetQuality(double quality) { m_quality = quality; }
  double GetQuality() const { return m_quality; }

  // Where the preview goes on the screen; a world built before keeps its place until the
  // next build.
  void SetPanel(const Rect& panel) { m_panel = panel; }
  // The panel of a level screen: (158, 127) to (618, 395) of the reference layout, from the
  // root's top-left corner, at the layout scale.
  static Rect ReferencePanel(int32_t rootX, int32_t rootY, double scale);

  // Builds the level's world, with its seed as it stands, scaled to fit the panel. With a
  // load screen its progress shows while the world is built, over the picture that
  // drawBackdrop draws into it (the scene as it is). The level is left as it was given (its
  // scale, quality, flags and layer counts are the battle's again). The old world goes
  // first; no world is built (false) when the level's world or the panel has no area.
  bool Build(LevelInfo& level, MyLoadScreen* loadScreen, const std::function<void()>& drawBackdrop = {});
  // Forgets the world.
  void Clear();
  // The water moves at half the real time.
  void Update(double realStep);
  // The box, and with a world the world and the water, clipped to the box. Inside an open
  // sprite batch of the graphics manager's renderer, which is flushed around the clip.
  void Draw(const ColorF& fade);

  Welt* GetWorld() const { return m_world.get(); }
  const Rect& GetPanel() const { return m_panel; }
  // The part of the panel the scaled world covers.
  const Rect& GetInner() const { return m_inner; }
  const Rect& GetWaterBand() const { return m_water; }
  // Where the world's origin lies from the panel's top-left corner.
  const Vector2& GetOffset() const { return m_offset; }
  // The world's scale in the panel.
  double GetScale() const { return m_scale; }
  bool HasWaterAnimations() const { return m_waves && m_waterAnimation; }

  // The level screens' choices.
  //
  // A seed text of 4 to 8 letters A to Z, from the tick count.
  static std::u16string RandomSeedText();
  // The location moves by delta within 0 (random) .. the catalogue's setting count; when it
  // changed, the level takes that setting (location k: setting k - 1), or for 0 a setting
  // drawn from its seed, flagged random. Returns the new location.
  static int32_t StepLocation(LevelInfo& level, const SettingKatalog* katalog, int32_t location,
                              int32_t delta);

 private:
  void DrawWater(const ColorF& fade);

  MyGlobals* m_globals;
  APIContext* m_context;
  std::unique_ptr<Welt> m_world;
  std::unique_ptr<Animation> m_waves;
  std::unique_ptr<Animation> m_waterAnimation;
  Rect m_panel{0, 0, 0, 0};
  Rect m_inner{0, 0, 0, 0};
  Rect m_water{0, 0, 0, 0};
  Vector2 m_offset{0.0f, 0.0f};
  double m_scale = 0.0;
  double m_quality = kQuality;
};
