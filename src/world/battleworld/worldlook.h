// Figures of a built world that tell how it looks to a player: where the level's water
// stands, how much of the width shows open water there, and whether two layers came out
// the same. The world viewer's contact sheet and the content tests read them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/gfxtypes.h"
#include "world/setting/levelsetting.h"

class KVNode;
class Landschaft;
class LevelInfo;
class LevelWasser;
class Welt;

// The bodies of water of a water file ("GEWAESSER"), read without their types or pictures:
// enough to pick a level's water and know its height.
class LevelWasserList : public LevelWasserLookup {
 public:
  explicit LevelWasserList(const KVNode* root);
  ~LevelWasserList() override;
  LevelWasser* FindByName(const std::u16string* name) const override;

 private:
  std::vector<std::unique_ptr<LevelWasser>> m_bodies;
};

// The row of the water line in a world: its bottom edge less the water's height.
int32_t WaterLineRow(const Rect& world, double height);

// The water line a level's world gets: its setting picks the body as the battle does right
// after the build (one draw from the generator as it stands). Without a body the line is the
// world's bottom edge.
int32_t PickWaterLineRow(const LevelInfo& level, const Welt& world, const LevelWasserLookup& bodies);

// The share (0..1) of the layer's columns whose pixel on the given row is not solid: where
// the water shows at its line rather than lying under land.
double OpenWaterShare(const Landschaft& layer, int32_t row);

// Whether two layers hold the same rectangle and the same pixels.
bool SamePixels(const Landschaft& a, const Landschaft& b);
