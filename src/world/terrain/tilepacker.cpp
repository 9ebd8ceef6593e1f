// The tile packer's thread and the hand-over of what it packed.
#include "world/terrain/tilepacker.h"

#include "platform/workers.h"

TilePacker::~TilePacker() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  TakePacked();
  // Those never packed end their pending with nothing packed, and stay whole.
  for (Job& job : m_waiting) {
    job.packed.bytes.clear();
    job.tile->AdoptPacked(std::move(job.packed));
  }
}

void TilePacker::Add(Landschaft& layer) {
  size_t added = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& tile : layer.Tiles()) {
      Job job;
      if (!tile->BeginPacking(job.packed.change)) continue;
      job.tile = tile.get();
      m_waiting.push_back(std::move(job));
      ++added;
    }
  }
  if (added == 0) return;
  m_queued += added;
  if (!m_thread.joinable()) {
    try {
      m_thread = std::thread([this] { Run(); });
    } catch (...) {
      // Without a thread the tiles stay whole, as they were.
      std::lock_guard<std::mutex> lock(m_mutex);
      for (Job& job : m_waiting) job.tile->AdoptPacked(std::move(job.packed));
      m_taken += m_waiting.size();
      m_waiting.clear();
      return;
    }
  }
  m_wake.notify_one();
}

void TilePacker::Run() {
  // Packing waits for nothing: it takes what time the game's threads leave.
  platform::LowerThisThreadsPriority();
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_stop || !m_waiting.empty(); });
    if (m_stop) return;
    Job job = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_busy = true;
    lock.unlock();
    job.packed = job.tile->PackPixels(job.packed.change);
    lock.lock();
    m_busy = false;
    m_done.push_back(std::move(job));
    if (m_waiting.empty()) m_idle.notify_all();
  }
}

void TilePacker::TakePacked() {
  std::vector<Job> done;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    done.swap(m_done);
  }
  for (Job& job : done) job.tile->AdoptPacked(std::move(job.packed));
  m_taken += done.size();
}

void TilePacker::Finish() {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [&] { return m_stop || (m_waiting.empty() && !m_busy); });
  }
  TakePacked();
}
