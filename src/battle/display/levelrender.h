// The battle's three drawing passes: the world and everything in it in depth order, the
// same layers in a render extra's key colours for a post effect's mask, and the overlay on
// top of the post effects (the worms' labels, the weapon store, the HUD, the text areas and
// the weapon description). Each pass is one sprite batch through the camera's view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/display/tilecopybudget.h"
#include "posteffects/posteffectscene.h"

class APIContext;
class HudHost;
class LevelHud;
class MyGlobals;
class SpriteRenderer;
namespace platform {
class Texture;
}

class LevelRenderer : public PostEffectScene {
 public:
  // Particles and water are drawn once per depth: behind the game layers, between them and
  // the worms, in front of the worms, in front of the foreground layers.
  static constexpr int kDepthBehind = -2;
  static constexpr int kDepthBetween = -1;
  static constexpr int kDepthFront = 0;
  static constexpr int kDepthNearest = 1;

  // `hud` may be null (no overlay of the display then).
  LevelRenderer(APIContext* context, MyGlobals* globals, HudHost* host, LevelHud* hud);

  // Once a round has been started: the world background, particles and water behind,
  // force fields, the game layers, particles and water between, the worms (pass 0, then 1),
  // the teleporters, every weapon's drawing, particles and water in front, the foreground
  // layers, the nearest particles and water.
  void RenderPass() override;
  // Where the background is drawn at a reduced size, its picture is stretched unblended over
  // the whole target before anything else.
  bool CoversWholePicture() override;
  // The render extra of that name becomes current and the same layers draw into its mask;
  // false (and no batch opened) without such an entry or before the first round.
  bool RenderForEffect(const std::u16string& name) override;
  // While the battle runs with an active worm: the worms' labels, then the display.
  void RenderOverlay();

  // Where the depth of field shows at least this share of its blurred picture over the
  // background layers, the backdrop and those layers are drawn at half the size into a
  // picture of their own and stretched over the captured picture: a quarter of the pixels,
  // soft where the blur makes them soft anyway. 0 or less: never.
  void SetHalfBackgroundFrom(float share) { m_halfBackgroundFrom = share; }
  // From this share on (and from the half size's share once the effects have stepped down),
  // they are drawn at a quarter of the size: the blur, drawn at that size itself, shows
  // little of the difference. 0 or less: never.
  void SetQuarterBackgroundFrom(float share) { m_quarterBackgroundFrom = share; }
  // The size the background was drawn at in the last pass: 1 whole, 2 half, 4 a quarter.
  int32_t BackgroundDivisor() const { return m_backgroundDivisor; }
  // The bytes of new device copies of world tiles made ahead of the view a frame: two tiles at
  // their own size, or half a dozen of the background's drawn smaller. The last one may take
  // it beyond.
  static constexpr size_t kTileBytesUploadedAhead = size_t(512) << 10;
  // Where the view is heading (the camera's target, or the next worm's place once the turn
  // winds down), the world's tiles along the way there get their device copies a few a frame,
  // nearest the view first, so that the pan does not upload them all in its first frames.
  // Returns how many were uploaded.
  size_t UploadTilesAhead();
  // The graphics device holds the copies of the world's tiles to what a screen at the view's
  // zoom needs, or what the frames at that zoom were seen to use where that is less (see
  // TileCopyBudget), once the frame is presented; the budget it is given is
  // returned (0: none given).
  size_t BudgetTileCopies();

 private:
  class KeyWriter;

  APIContext* m_context;
  MyGlobals* m_globals;
  HudHost* m_host;
  LevelHud* m_hud;
  // The size the depth of field lets the background be drawn at (1, 2 or 4 as above).
  int32_t ReducedBackgroundDivisor(const KeyWriter& key) const;
  // Draws the background at a half or a quarter of the size and stretches it over the current
  // target, where the depth of field allows it; false (nothing drawn) elsewhere.
  bool DrawReducedBackground(SpriteRenderer& renderer, KeyWriter& key, const std::function<void()>& draw);

  float m_halfBackgroundFrom = 0.25f;
  float m_quarterBackgroundFrom = 0.7f;
  int32_t m_backgroundDivisor = 1;
  // CoversWholePicture said so for the next pass.
  bool m_coverPromised = false;
  float m_coverClearKey = 0.0f;
  std::unique_ptr<platform::Texture> m_reducedBackground;
  TileCopyBudget m_tileBudget;
};
