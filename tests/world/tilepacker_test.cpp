// Packing the tiles of a layer that is only drawn on a thread of its own: what is packed
// reads as before, what a draw asks of a tile was learnt before it was packed, and a packer
// that goes early leaves every tile packed or whole.
#include "world/terrain/tilepacker.h"

#include <gtest/gtest.h>

#include <memory>

#include "world/terrain/landschaft.h"

namespace {

// 4 x 3 tiles of 256 x 256: the top row clear (no memory), ground with a pattern from row 300
// (partly translucent, so that some blocks are not opaque).
std::unique_ptr<Landschaft> Ground() {
  auto land = std::make_unique<Landschaft>(Rect{0, 0, 1024, 768});
  land->SetGraphics(nullptr);
  land->CreateTiles();
  for (int32_t y = 300; y < 768; ++y)
    for (int32_t x = 0; x < 1024; ++x)
      *land->LockedPixel(x, y) =
          (y < 320 && x % 50 < 10 ? 0x80000000u : 0xFF000000u) | uint32_t((x * 5 + y) % 97) << 8;
  land->UnlockAll();
  land->GiveBackClearPages();
  return land;
}

size_t PackedTiles(const Landschaft& land) {
  size_t n = 0;
  for (const auto& tile : land.Tiles()) n += tile->GetTexture()->IsPacked() ? 1 : 0;
  return n;
}

void ExpectSamePixels(const Landschaft& land, const Landschaft& held) {
  for (int32_t y = 0; y < 768; y += 3)
    for (int32_t x = 0; x < 1024; x += 7)
      ASSERT_EQ(*land.PeekPixel(x, y), *held.PeekPixel(x, y)) << x << ", " << y;
}

}  // namespace

TEST(TilePacker, PackedTilesReadAsBeforeAndWhatADrawAsksWasLearntBeforehand) {
  auto land = Ground();
  auto held = Landschaft::Create(*land);
  held->UnlockAll();
  land->LetDeviceKeep();
  {
    TilePacker packer;
    packer.Add(*land);
    packer.Finish();
    EXPECT_TRUE(packer.Finished());
  }
  // The eight tiles with ground; the four clear ones hold nothing to pack.
  EXPECT_EQ(PackedTiles(*land), 8u);
  for (size_t i = 0; i < land->Tiles().size(); ++i) {
    LandschaftTile& tile = *land->Tiles()[i];
    LandschaftTile& same = *held->Tiles()[i];
    EXPECT_EQ(tile.ShowsNothing(), same.ShowsNothing()) << i;
    const AlphaBlocks &blocks = tile.Opacity(), &want = same.Opacity();
    EXPECT_EQ(blocks.Any(), want.Any()) << i;
    for (const Rect& r :
         {Rect{0, 0, 255, 255}, Rect{0, 0, 255, 60}, Rect{0, 80, 255, 255}, Rect{60, 40, 70, 50}})
      EXPECT_EQ(blocks.Opaque(r.left, r.top, r.right, r.bottom),
                want.Opaque(r.left, r.top, r.right, r.bottom))
          << i << " at " << r.left << ", " << r.top;
  }
  EXPECT_EQ(PackedTiles(*land), 8u) << "asking unpacked nothing";
  ExpectSamePixels(*land, *held);

  // A crater in both: the tile it is cut in reads it, the others are as they were.
  for (Landschaft* l : {land.get(), held.get()}) {
    for (int32_t y = 400; y < 430; ++y)
      for (int32_t x = 236; x < 250; ++x) *l->LockedPixel(x, y) = 0u;
    l->UnlockAll();
  }
  EXPECT_EQ(*land->PeekPixel(240, 410), 0u);
  ExpectSamePixels(*land, *held);
}

TEST(TilePacker, OneThatGoesEarlyLeavesEveryTilePackedOrWholeAndAnotherPacksTheRest) {
  auto land = Ground();
  auto held = Landschaft::Create(*land);
  land->LetDeviceKeep();
  {
    TilePacker packer;
    packer.Add(*land);
  }
  for (const auto& tile : land->Tiles()) {
    const platform::Texture& texture = *tile->GetTexture();
    EXPECT_FALSE(texture.PackPending());
    EXPECT_TRUE(texture.IsPacked() || texture.HasCpuCopy() || !tile->HasMemory());
  }
  ExpectSamePixels(*land, *held);
  TilePacker again;
  again.Add(*land);
  again.Finish();
  EXPECT_EQ(PackedTiles(*land), 8u);
  ExpectSamePixels(*land, *held);
}
