// The parts of the graphics device that both backends share.
#include "platform/graphics.h"

#include <atomic>

#include "platform/graphics_hooks.h"

namespace platform {

namespace {
// The flag is process-wide rather than per device, and atomic so that threads can set and read it
// without a lock.
std::atomic<bool> g_refuseTargets{false};
}  // namespace

void RefuseRenderTargets(bool refuse) { g_refuseTargets = refuse; }
bool RenderTargetsRefused() { return g_refuseTargets; }

GraphicsDevice::~GraphicsDevice() = default;

bool GraphicsDevice::Reset(int32_t width, int32_t height) {
  // The count includes resets that fail.
  ++m_resetCount;
  // Forced one-time failures are used up before the lasting checks.
  if (m_failNextResets > 0) {
    --m_failNextResets;
    return false;
  }
  if (m_failResets || m_status == DeviceStatus::Lost || width <= 0 || height <= 0) return false;
  // The drawing area and the clip are lifted even when the backend's reset then fails, which
  // leaves the size and status unchanged.
  m_areaWidth = m_areaHeight = 0;
  m_clipped = false;
  if (!ResetBackBuffer(width, height)) return false;
  m_width = width;
  m_height = height;
  // A successful reset clears any status that a test forced.
  m_status = DeviceStatus::Ok;
  return true;
}

bool GraphicsDevice::BeginScene() {
  // A nested BeginScene is refused.
  if (m_inScene) return false;
  m_inScene = true;
  return true;
}

void GraphicsDevice::EndScene() { m_inScene = false; }

const std::vector<DrawRecord>& GraphicsDevice::RecordedDraws() const {
  // An empty list for backends that record nothing.
  static const std::vector<DrawRecord> kNone;
  return kNone;
}

}  // namespace platform
