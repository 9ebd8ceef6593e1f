// The terrain's hot paths on a 4096 x 2048 layer: solid tests (sequential and random
// positions; a plain array read of the same pixels is the baseline), a 200-pixel segment
// trace, the collision test of each shape kind, the free-direction search, stamps with 1,
// 2 and 8 workers, craters, the surface scan, tint and copy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/random.h"
#include "platform/workers.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landschaft.h"
#include "world/terrain/landstamp.h"
#include "world/terrain/navnode.h"

namespace {

// The layer spans x from -2048 to 2047 and y from -1024 to 1023, 4096 x 2048 pixels with the
// origin in the middle, so every array index below adds 2048 to x and 1024 to y.
constexpr Rect kWorld{-2048, -1024, 2048, 1024};

// Rolling ground: solid below a wavy line around y = 0, with caves.
std::unique_ptr<Landschaft> Ground() {
  auto land = std::make_unique<Landschaft>(kWorld);
  land->SetGraphics(nullptr);
  land->CreateTiles();
  for (int32_t x = kWorld.left; x < kWorld.right; ++x) {
    // The ground line stays between y = -160 and y = 160, since the two waves add up to at most
    // 120 + 40.
    int32_t top = int32_t(120.0 * std::sin(x * 0.004) + 40.0 * std::sin(x * 0.031));
    for (int32_t y = top; y < kWorld.bottom; ++y) {
      // Caves are diagonal bands: a pixel below the line is cleared when 0.37x + 0.61y, taken
      // modulo 97, falls under 9, so about 9 of every 97 steps along that sum are empty.
      bool cave = std::fmod(std::abs(x * 0.37 + y * 0.61), 97.0) < 9.0;
      *land->LockedPixel(x, y) = cave ? 0x00000000u : 0xFF8B5A2Bu;
    }
  }
  // The writes made through LockedPixel are closed with UnlockAll before the layer is returned.
  land->UnlockAll();
  return land;
}

// Built once on the first call and kept for the whole run; only benchmarks that read the layer use
// it, while those that change pixels build their own with Ground.
const Landschaft& SharedGround() {
  static std::unique_ptr<Landschaft> land = Ground();
  return *land;
}

std::vector<Vector2> RandomPositions(size_t n) {
  // Reseeding on every call gives each benchmark the same sequence of positions.
  platform::SRand(3);
  std::vector<Vector2> out(n);
  for (Vector2& p : out)
    p = Vector2(float(platform::RandFraction() * 4095.9 + kWorld.left),
                float(platform::RandFraction() * 2047.9 + kWorld.top));
  return out;
}

// Uses its own layer because each pass goes through PixelAt and is closed with UnlockAll, the same
// pairing Ground uses after its writes.
void SolidTestSequential(benchmark::State& state) {
  auto land = Ground();
  int64_t solid = 0;
  for (auto _ : state) {
    for (int32_t y = kWorld.top; y < kWorld.bottom; ++y)
      for (int32_t x = kWorld.left; x < kWorld.right; ++x) {
        PixelRef ref;
        ref.x = float(x);
        ref.y = float(y);
        // The && skips IsSolid whenever PixelAt returns false.
        solid += land->PixelAt(ref) && Landschaft::IsSolid(ref);
      }
    land->UnlockAll();
  }
  benchmark::DoNotOptimize(solid);
  // One pass tests every pixel, 4096 * 2048 = 8,388,608 items.
  state.SetItemsProcessed(state.iterations() * 4096 * 2048);
}
BENCHMARK(SolidTestSequential)->Unit(benchmark::kMillisecond);

void SolidTestRandom(benchmark::State& state) {
  auto land = Ground();
  // 1 << 20 gives 1,048,576 positions, read in the same order on every pass.
  auto positions = RandomPositions(1 << 20);
  int64_t solid = 0;
  for (auto _ : state) {
    for (const Vector2& p : positions) {
      PixelRef ref;
      ref.x = p.x;
      ref.y = p.y;
      solid += land->PixelAt(ref) && Landschaft::IsSolid(ref);
    }
    land->UnlockAll();
  }
  benchmark::DoNotOptimize(solid);
  state.SetItemsProcessed(state.iterations() * int64_t(positions.size()));
}
BENCHMARK(SolidTestRandom)->Unit(benchmark::kMillisecond);

// The read-only test the searches and the collision test use.
void SolidPeekRandom(benchmark::State& state) {
  // IsSolidAt is called on a const layer, so this loop needs no UnlockAll and can share the layer.
  const Landschaft& land = SharedGround();
  auto positions = RandomPositions(1 << 20);
  int64_t solid = 0;
  for (auto _ : state)
    for (const Vector2& p : positions) solid += land.IsSolidAt(p.x, p.y);
  benchmark::DoNotOptimize(solid);
  state.SetItemsProcessed(state.iterations() * int64_t(positions.size()));
}
BENCHMARK(SolidPeekRandom)->Unit(benchmark::kMillisecond);

// Baselines: the same pixels as one flat array of 32-bit words, read at the same
// positions with the same bounds test.
std::vector<uint32_t> FlatCopy() {
  const Landschaft& land = SharedGround();
  std::vector<uint32_t> flat(size_t(4096) * 2048);
  for (int32_t y = 0; y < 2048; ++y)
    for (int32_t x = 0; x < 4096; ++x)
      flat[size_t(y) * 4096 + size_t(x)] = *land.PeekPixel(x + kWorld.left, y + kWorld.top);
  return flat;
}

void SolidArraySequentialBaseline(benchmark::State& state) {
  auto flat = FlatCopy();
  int64_t solid = 0;
  for (auto _ : state)
    for (int32_t y = kWorld.top; y < kWorld.bottom; ++y)
      for (int32_t x = kWorld.left; x < kWorld.right; ++x) {
        float fx = float(x), fy = float(y);
        // Every position in these loops lies inside the layer, so the continue is never taken; the
        // test is kept so the baseline pays for the same bounds check.
        if (!(fx >= -2048.0f && fx < 2048.0f && fy >= -1024.0f && fy < 1024.0f)) continue;
        // A word counts as solid when its top byte is above 0xC0: the ground colour 0xFF8B5A2B
        // passes and the cleared cave pixels do not.
        solid += flat[size_t(int32_t(fy) + 1024) * 4096 + size_t(int32_t(fx) + 2048)] > 0xC0FFFFFFu;
      }
  benchmark::DoNotOptimize(solid);
  state.SetItemsProcessed(state.iterations() * 4096 * 2048);
}
BENCHMARK(SolidArraySequentialBaseline)->Unit(benchmark::kMillisecond);

void SolidArrayRandomBaseline(benchmark::State& state) {
  auto flat = FlatCopy();
  auto positions = RandomPositions(1 << 20);
  int64_t solid = 0;
  for (auto _ : state)
    for (const Vector2& p : positions) {
      if (!(p.x >= -2048.0f && p.x < 2048.0f && p.y >= -1024.0f && p.y < 1024.0f)) continue;
      solid += flat[size_t(int32_t(p.y) + 1024) * 4096 + size_t(int32_t(p.x) + 2048)] > 0xC0FFFFFFu;
    }
  benchmark::DoNotOptimize(solid);
  state.SetItemsProcessed(state.iterations() * int64_t(positions.size()));
}
BENCHMARK(SolidArrayRandomBaseline)->Unit(benchmark::kMillisecond);

void Trace200(benchmark::State& state) {
  const Landschaft& land = SharedGround();
  auto positions = RandomPositions(4096);
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    // The mask 4095 cycles the index through the 4096 positions without a bounds check.
    const Vector2& p = positions[i++ & 4095];
    // An offset of (141, -141) is a 45-degree segment of about 199.4 pixels, up and to the right.
    Vector2 end(p.x + 141.0f, p.y - 141.0f);
    hits += land.TraceSegment(p, end, false, nullptr, nullptr, false);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(Trace200);

void TraceLine200(benchmark::State& state) {
  const Landschaft& land = SharedGround();
  auto positions = RandomPositions(4096);
  size_t i = 0;
  for (auto _ : state) {
    const Vector2& p = positions[i++ & 4095];
    int32_t pixels = 0, blocked = 0;
    // The offset (200, 17) gives a line of about 200.7 pixels.
    land.TraceLine(p, Vector2(p.x + 200.0f, p.y + 17.0f), pixels, blocked, true, nullptr);
    benchmark::DoNotOptimize(blocked);
  }
}
BENCHMARK(TraceLine200);

struct CollisionWorld {
  CollisionWorld() : world(&kWorld) {
    world.SetGameLayers(Ground(), 0, 0.0f, 0.0f, 0xFFFFFFFF);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        int32_t dx = x - 16, dy = y - 16;
        // The mask is a disc of radius about 14.1 round (16, 16): the corner (0, 0) gives 512 and
        // stays clear, while (16, 2) gives 196 and is solid.
        frame.MutablePixels()[y * 32 + x] = dx * dx + dy * dy < 200 ? 0xFFFFFFFF : 0;
      }
  }
  Welt world;
  platform::Texture frame{32, 32};
};

// Shapes in the air just above the ground, so that each test scans its whole area.
void Collision(benchmark::State& state) {
  // Static, so the world and mask are built once and shared by all four shape kinds.
  static CollisionWorld cw;
  const int kind = int(state.range(0));
  auto positions = RandomPositions(4096);
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    Vector2 p = positions[i++ & 4095];
    // With the ground line never above y = -160, a box from y = -236 to -204 lies wholly in the
    // air; the turned 32 x 32 mask reaches at most about 23 pixels from p, down to about -197.
    p.y = -220.0f;
    Rect box{int32_t(p.x) - 16, int32_t(p.y) - 16, int32_t(p.x) + 16, int32_t(p.y) + 16};
    CollisionShape shape;
    switch (kind) {
      case 1:
        shape = CollisionShape::MakePoint(p);
        break;
      case 2:
        shape = CollisionShape::MakeBox(box);
        break;
      case 3:
        shape = CollisionShape::MakeFrameMask(box, &cw.frame, {0, 0, 32, 32});
        break;
      default:
        // The product shifts the mask by half its size, turns it by 0.7 radians and moves it to p.
        shape = CollisionShape::MakeTransformedMask({32, 32}, &cw.frame, {0, 0, 32, 32},
                                                    platform::Matrix::Translation(-16, -16) *
                                                        platform::Matrix::RotationZ(0.7f) *
                                                        platform::Matrix::Translation(p.x, p.y));
    }
    Vector2 hit;
    hits += cw.world.TestCollision(shape, hit);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(Collision)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

void FreeDirection(benchmark::State& state) {
  const Landschaft& land = SharedGround();
  int32_t x = -1500;
  for (auto _ : state) {
    int32_t row = 0;
    // The row found below y = -300 becomes the point where the free direction is searched.
    land.FindSurfaceY(x, -300, 2048, row);
    benchmark::DoNotOptimize(land.FreeDirectionAt(Vector2(float(x), float(row)), 50, 20));
    // x runs -1500, -1493, ... up to 1503, then starts again at -1500.
    x = x >= 1500 ? -1500 : x + 7;
  }
}
BENCHMARK(FreeDirection)->Unit(benchmark::kMicrosecond);

void Stamp(benchmark::State& state) {
  // The argument sets the worker count for the stamp; it is set back to 0 at the end so later
  // benchmarks do not inherit it.
  platform::SetProcessorCountOverride(int(state.range(0)));
  auto land = Ground();
  platform::Texture image(256, 256);
  for (int32_t i = 0; i < 256 * 256; ++i)
    image.MutablePixels()[i] = 0xC0000000u | uint32_t(i * 2654435761u >> 8);
  Vector2 centre(100, 100);
  double angle = 23.0;
  int32_t x = -1800;
  for (auto _ : state) {
    // Each stamp covers a 200 x 200 area from y = -100 to 100, across the ground line, and moves
    // 97 pixels right each time, wrapping back to -1800 after passing 1500.
    LandStamp stamp(&image, {0, 0, 256, 256}, {x, -100, x + 200, 100}, &centre, &angle, true, 0xFFFFFFFF, 9,
                    11, true);
    land->StampTexture(stamp, nullptr);
    x = x >= 1500 ? -1800 : x + 97;
  }
  platform::SetProcessorCountOverride(0);
}
// Real time is measured because the stamp's work is spread over worker threads.
BENCHMARK(Stamp)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Craters in the same place, the square refilled between them (outside the timing):
// the work of one crater on memory the frame has touched.
void Crater(benchmark::State& state) {
  const double radius = double(state.range(0));
  const int32_t layers = int32_t(state.range(1));
  Welt world(&kWorld);
  // The second argument counts copies beyond the first layer, so layers = 3 passes 2.
  world.SetGameLayers(Ground(), layers - 1, -0.0025f, -0.0025f, 0xFFAFAFAF);
  // The refill square reaches one pixel past the radius: for 40 it covers x 259 to 341 and y 359
  // to 441, 83 x 83 pixels on each layer.
  const int32_t r = int32_t(radius) + 1;
  std::vector<RemovedPixel> removed;
  for (auto _ : state) {
    removed.clear();
    world.CarveCrater(Vector2(300.5f, 400.5f), radius, &removed, -1, true);
    benchmark::DoNotOptimize(removed.data());
    state.PauseTiming();
    for (const auto& layer : world.GameLayers())
      for (int32_t y = 400 - r; y <= 400 + r; ++y)
        for (int32_t x = 300 - r; x <= 300 + r; ++x) *layer->LockedPixel(x, y) = 0xFF8B5A2Bu;
    state.ResumeTiming();
  }
  // Reports the size of the last crater's list only.
  state.counters["removed"] = double(removed.size());
}
BENCHMARK(Crater)->Args({40, 1})->Args({40, 3})->Args({100, 1})->Args({100, 3})->Unit(
    benchmark::kMicrosecond);

// Craters in fresh places all over the layer: each one reads memory no one touched lately.
void CraterColdMemory(benchmark::State& state) {
  const double radius = double(state.range(0));
  // Centres 2r + 2 apart leave a gap between neighbouring craters: for 40, centres are 82 apart
  // and the rims 2 pixels apart.
  const int32_t step = int32_t(radius * 2.0) + 2;
  auto fresh = [&] {
    auto world = std::make_unique<Welt>(&kWorld);
    world->SetGameLayers(Ground(), 0, 0.0f, 0.0f, 0xFFFFFFFF);
    return world;
  };
  auto world = fresh();
  int32_t x = kWorld.left + step, y = 200;
  std::vector<RemovedPixel> removed;
  for (auto _ : state) {
    removed.clear();
    world->CarveCrater(Vector2(float(x), float(y)), radius, &removed, -1, true);
    benchmark::DoNotOptimize(removed.data());
    x += step;
    // Craters go left to right along a row, then one step down; when the rows run out, a new world
    // is built outside the timing and the walk restarts at y = 200.
    if (x + step >= kWorld.right) {
      x = kWorld.left + step;
      y += step;
      if (y + step >= kWorld.bottom) {
        state.PauseTiming();
        world = fresh();
        y = 200;
        state.ResumeTiming();
      }
    }
  }
}
BENCHMARK(CraterColdMemory)->Arg(40)->Unit(benchmark::kMicrosecond);

void SurfaceScan(benchmark::State& state) {
  platform::SetProcessorCountOverride(int(state.range(0)));
  const Landschaft& land = SharedGround();
  for (auto _ : state) {
    // The vector is made anew each pass, so its growth is part of the measured time.
    std::vector<NavNode> nodes;
    land.FindSurfacePoints(nodes);
    benchmark::DoNotOptimize(nodes.data());
  }
  platform::SetProcessorCountOverride(0);
}
BENCHMARK(SurfaceScan)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void TintLayer(benchmark::State& state) {
  auto land = Ground();
  // Each pass tints the layer the previous pass already tinted.
  for (auto _ : state) land->Tint(0xFFFEFEFE);
}
BENCHMARK(TintLayer)->Unit(benchmark::kMillisecond);

void CloneLayer(benchmark::State& state) {
  const Landschaft& land = SharedGround();
  for (auto _ : state) benchmark::DoNotOptimize(Landschaft::Create(land));
}
BENCHMARK(CloneLayer)->Unit(benchmark::kMillisecond);

}  // namespace
