// The main loop's passes.
#include "engine/core/mainloop.h"

#include <algorithm>

#include "engine/core/apicontext.h"
#include "engine/graphics/apigraphics.h"
#include "engine/input/apiinput.h"
#include "engine/sound/apisound.h"
#include "platform/window.h"

int MainLoop::Run() {
  while (Pass()) {
    // An idle scene costs almost nothing: the loop sleeps instead of spinning.
    const double wait = WaitTime();
    if (wait <= 0.0) continue;
    if (waitForMessage)
      waitForMessage(wait);
    else
      platform::WaitMessage(wait);
  }
  return exitCode;
}

double MainLoop::WaitTime() const {
  if (m_dispatched) return 0.0;
  // The time since the pass's tick (its render above all) counts towards the next frame too:
  // after a frame that took longer than 1/60 s the next is due at once. Sleeping then would
  // leave the processor and the software rasteriser, which has finished the frame, idle.
  const double sinceTick = m_context->timer ? m_context->timer->SinceTick() : 0.0;
  return std::clamp(1.0 / kRenderRate - renderAccumulator - sinceTick, 0.0, kMaxWait);
}

bool MainLoop::Pass() {
  m_dispatched = false;
  if (!m_context->running) return false;
  platform::WindowMessage message;
  if (platform::PeekMessage(message)) {
    m_dispatched = true;
    platform::GetMessage(message);
    if (message.type == platform::MessageType::Quit) {
      exitCode = message.exitCode;
      return false;
    }
    platform::DispatchMessage(message);
    MusicStep();
    return m_context->running;
  }
  platform::GraphicsDevice* device = m_context->graphics ? m_context->graphics->GetDevice() : nullptr;
  platform::DeviceStatus status = device ? device->TestCooperativeLevel() : platform::DeviceStatus::Ok;
  if (status == platform::DeviceStatus::Lost) return m_context->running;
  if (status == platform::DeviceStatus::NeedsReset) {
    m_context->graphics->Reset();
    MusicStep();
    return m_context->running;
  }
  UpdateStep();
  RenderStep();
  MusicStep();
  return m_context->running;
}

void MainLoop::UpdateStep() {
  FrameTimer* timer = m_context->timer.get();
  if (timer) timer->Tick();
  const int steps = timer ? timer->steps : 1;
  for (int i = 0; i < steps; ++i) {
    if (i == 0) {
      if (m_context->input) m_context->input->Update();
    } else {
      // A pass that took longer goes on in further steps, until the game has caught up with
      // the clock. The input was read once for the pass: these steps see the same keys
      // held, and no press, release or movement again.
      if (!m_context->running) break;
      timer->NextStep();
      if (m_context->input) m_context->input->HideEdges(true);
    }
    if (m_context->sound) m_context->sound->Update(timer ? timer->gameStep : 0.0);
    if (updateScene) updateScene();
  }
  if (m_context->input) m_context->input->HideEdges(false);
}

void MainLoop::RenderStep() {
  if (m_context->timer) renderAccumulator += m_context->timer->realStep * m_context->timer->steps;
  if (renderAccumulator > 1.0 / kRenderRate) {
    if (renderScene) renderScene();
    // The excess is dropped, not carried over.
    renderAccumulator = 0.0;
  }
}

void MainLoop::MusicStep() {
  if (updateMusic) updateMusic();
}
