// Packs the tiles of layers that are drawn but seldom written (background and foreground
// layers, the game layer's copies) on a thread of its own, at a low priority, layer by layer
// as a world's build finishes them, so that neither the build nor the frames wait for it; the
// thread that draws takes each packed tile in its own time. Owned by the world, which
// finishes it before anything writes those layers and before they go.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "world/terrain/landschaft.h"

class TilePacker {
 public:
  TilePacker() = default;
  // Stops the thread after the tile it packs; the tiles packed are taken, the others are left
  // whole as they were.
  ~TilePacker();
  TilePacker(const TilePacker&) = delete;
  TilePacker& operator=(const TilePacker&) = delete;

  // Queues every tile of the layer that holds its pixels whole (see
  // LandschaftTile::BeginPacking); on the thread that draws. Nothing may write the layer's
  // tiles until they are taken or Finish returns.
  void Add(Landschaft& layer);
  // The tiles packed so far keep their packed pixels; on the thread that draws.
  void TakePacked();
  // Waits for the rest and takes every tile; nothing reads the layers' pixels on the
  // packer's thread afterwards.
  void Finish();
  // Every tile queued was taken.
  bool Finished() const { return m_queued == m_taken; }

 private:
  struct Job {
    LandschaftTile* tile = nullptr;
    LandschaftTile::Packed packed;
  };
  void Run();

  std::mutex m_mutex;
  std::condition_variable m_wake;  // the thread: a job or the stop
  std::condition_variable m_idle;  // Finish: the queue ran dry
  std::deque<Job> m_waiting;
  std::vector<Job> m_done;
  bool m_busy = false;
  bool m_stop = false;
  size_t m_queued = 0;
  size_t m_taken = 0;
  std::thread m_thread;
};
