// The frame chain's render targets and quad.
#include "posteffects/myposteffectrenderdata.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/apigraphics.h"

// Registers first, then runs the reset step itself, so the size, quad and generation are set from
// the current screen at once; no target is made here, because the reset leaves the targets
// untried.
MyPostEffectRenderData::MyPostEffectRenderData(APIGraphics* graphics) : m_graphics(graphics) {
  if (m_graphics) m_graphics->RegisterResetObjekt(this);
  OnResetDevice();
}

// Every target is let go before the object leaves the graphics manager's list.
MyPostEffectRenderData::~MyPostEffectRenderData() {
  OnLostDevice();
  if (m_graphics) m_graphics->UnregisterResetObjekt(this);
}

// Example: on a 1920 x 1080 back buffer the corners lie at x = -0.5 and 1919.5 and at y = -0.5 and
// 1079.5, while u and v run 0 .. 1.
void MyPostEffectRenderData::ResetQuad() {
  scaleX = scaleY = 1.0f;
  const float w = float(m_width), h = float(m_height);
  const float xs[4] = {-0.5f, w - 0.5f, -0.5f, w - 0.5f};
  const float ys[4] = {-0.5f, -0.5f, h - 0.5f, h - 0.5f};
  const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    platform::QuadVertex& v = quad.v[i];
    // Each vertex starts from a default one, so fields not set below hold no value from an earlier
    // quad.
    v = platform::QuadVertex{};
    v.x = xs[i];
    v.y = ys[i];
    v.z = 1.0f;
    v.rhw = 1.0f;
    v.u = us[i];
    v.v = vs[i];
    // The second coordinate pair repeats the first, so both start out covering the whole picture.
    v.s = us[i];
    v.t = vs[i];
  }
  // The source rectangle is the whole screen in pixels.
  quad.source = {0, 0, m_width, m_height};
}

void MyPostEffectRenderData::OnResetDevice() {
  // Counted before anything else, so pictures drawn under an earlier generation can be told apart
  // from the targets that are made next.
  ++m_generation;
  platform::GraphicsDevice* device = m_graphics ? m_graphics->GetDevice() : nullptr;
  m_width = m_graphics ? int32_t(m_graphics->GetScreenWidth()) : 0;
  m_height = m_graphics ? int32_t(m_graphics->GetScreenHeight()) : 0;
  ResetQuad();
  // The targets are left untried, so the next HasOriginal makes ORG at the new size; with no
  // device or a zero size the quad is rebuilt but no upload is counted.
  m_targetsTried = false;
  if (!device || m_width <= 0 || m_height <= 0) return;
  UploadQuad();
}

void MyPostEffectRenderData::MakeTargets() const {
  // The flag is set only once a device and a real size exist, so a call made too early is tried
  // again later, while a refused ORG stays null until the next reset.
  if (m_targetsTried) return;
  if (!m_graphics || !m_graphics->GetDevice() || m_width <= 0 || m_height <= 0) return;
  m_targetsTried = true;
  m_org = MakeTarget(m_width, m_height);
}

bool MyPostEffectRenderData::UseScreenSized() {
  // Any request for the screen-sized pair restarts the count of corner runs, even when the request
  // ends up refused.
  if (!HasOriginal()) return false;
  m_cornerRuns = 0;
  if (m_source && !UsesCorners()) return true;
  // Only an aside pair of exactly the screen's size is taken back; the pairs then trade places
  // instead of being made again.
  if (m_asideSource && m_asideSource->Width() == m_width && m_asideSource->Height() == m_height) {
    m_source.swap(m_asideSource);
    m_work.swap(m_asideWork);
    return true;
  }
  // After one refusal the device is not asked again until the next reset.
  if (m_screenSizedRefused) return false;
  std::unique_ptr<platform::Texture> source = MakeTarget(m_width, m_height);
  // WORK is asked for only when SOURCE was made, and if either is refused the pair in use stays as
  // it was.
  std::unique_ptr<platform::Texture> work = source ? MakeTarget(m_width, m_height) : nullptr;
  if (!work) {
    m_screenSizedRefused = true;
    return false;
  }
  // The corner pair, if any, goes aside for the chains that can use it.
  m_asideSource = std::move(m_source);
  m_asideWork = std::move(m_work);
  m_source = std::move(source);
  m_work = std::move(work);
  return true;
}

bool MyPostEffectRenderData::UseCorners(int32_t width, int32_t height) {
  // Sizes are clamped to the screen first, so an oversized request counts as the whole screen and
  // returns false. Example: on 1920 x 1080, 480 x 270 gives a corner pair, while 2000 x 1100 gives
  // false.
  if (!HasOriginal() || width <= 0 || height <= 0) return false;
  width = std::min(width, m_width);
  height = std::min(height, m_height);
  if (width == m_width && height == m_height) return false;
  // A pair qualifies when it is smaller than the screen on some side and at least as large as the
  // request on both.
  auto holds = [&](const std::unique_ptr<platform::Texture>& corner) {
    return corner && (corner->Width() < m_width || corner->Height() < m_height) && corner->Width() >= width &&
           corner->Height() >= height;
  };
  if (!holds(m_source)) {
    if (holds(m_asideSource)) {
      m_source.swap(m_asideSource);
      m_work.swap(m_asideWork);
    } else {
      // A corner pair too small for this chain is made again at the larger of both sizes.
      for (const auto* corner : {&m_source, &m_asideSource})
        if (*corner && ((*corner)->Width() < m_width || (*corner)->Height() < m_height)) {
          // Example: an old corner of 480 x 270 and a request of 500 x 200 give a new pair of 500
          // x 270, which serves both chains.
          width = std::max(width, (*corner)->Width());
          height = std::max(height, (*corner)->Height());
        }
      std::unique_ptr<platform::Texture> source = MakeTarget(width, height);
      std::unique_ptr<platform::Texture> work = source ? MakeTarget(width, height) : nullptr;
      if (!work) return false;
      // The small targets are given a screen-sized canvas, so passes address them in screen pixels
      // and write only their top-left corner.
      source->SetCanvas(m_width, m_height);
      work->SetCanvas(m_width, m_height);
      // The screen-sized pair, if any, stays aside; an old corner pair goes.
      if (UsesCorners()) {
        // Once an old corner pair is dropped, m_source is null or screen-sized, and only a
        // screen-sized pair moves aside below.
        m_source.reset();
        m_work.reset();
      }
      if (m_source) {
        m_asideSource = std::move(m_source);
        m_asideWork = std::move(m_work);
      }
      m_source = std::move(source);
      m_work = std::move(work);
    }
  }
  // The screen-sized pair goes after a while unused: kept for a chain that changes its way
  // now and then, not for one that never comes back to it.
  if (m_asideSource && ++m_cornerRuns > kScreenSizedKept) {
    m_asideSource.reset();
    m_asideWork.reset();
  }
  return true;
}

std::unique_ptr<platform::Texture> MyPostEffectRenderData::MakeTarget(int32_t width, int32_t height) const {
  platform::GraphicsDevice* device = m_graphics ? m_graphics->GetDevice() : nullptr;
  // The device is probed by binding the new texture as the render target and then restoring the
  // previous one; without a device the texture is returned unchecked.
  auto target = std::make_unique<platform::Texture>(width, height, 1, platform::kUsageRenderTarget);
  if (device) {
    platform::Texture* previous = device->RenderTarget();
    const bool usable = device->SetRenderTarget(target.get());
    device->SetRenderTarget(previous);
    if (!usable) target.reset();
  }
  return target;
}

platform::Texture* MyPostEffectRenderData::Extra() {
  // Most effects draw their extra smaller, or none: the screen-sized one is made only for
  // the effects that draw it at full size. A refusal is remembered until the next reset.
  if (!m_extra && !m_extraTried && IsComplete()) {
    // Marked as tried before it is made, so a refusal is not retried until OnLostDevice clears the
    // flag.
    m_extraTried = true;
    m_extra = MakeTarget(m_width, m_height);
  }
  return m_extra.get();
}

platform::Texture* MyPostEffectRenderData::ExtraAt(float scaleX, float scaleY) {
  // Each side is the rounded screen size times its scale, clamped to 1 .. screen. Example: 1920 x
  // 0.25 gives 480, and a scale above 1 clamps to full size and returns EXTRA.
  const int32_t w = std::clamp(int32_t(std::lround(double(m_width) * scaleX)), 1, m_width);
  const int32_t h = std::clamp(int32_t(std::lround(double(m_height) * scaleY)), 1, m_height);
  if (!IsComplete() || (w == m_width && h == m_height)) return Extra();
  for (const ReducedExtra& reduced : m_reducedExtras)
    if (reduced.width == w && reduced.height == h) return reduced.target ? reduced.target.get() : Extra();
  // A size the device refuses is remembered too, so it is not tried again every frame.
  m_reducedExtras.push_back({w, h, MakeTarget(w, h)});
  // A refused size is stored with a null target, so this size and every later request for it fall
  // back to EXTRA.
  const ReducedExtra& made = m_reducedExtras.back();
  return made.target ? made.target.get() : Extra();
}

platform::Texture* MyPostEffectRenderData::Held(size_t slot, int32_t width, int32_t height) {
  // Requests larger than the screen, or made before ORG, SOURCE and WORK exist, get null.
  if (!IsComplete() || width <= 0 || height <= 0 || width > m_width || height > m_height) return nullptr;
  // New slots are value-initialized to 0 x 0, which never matches a positive size, so their first
  // use always makes a target.
  if (m_held.size() <= slot) m_held.resize(slot + 1);
  ReducedExtra& held = m_held[slot];
  // The target is made again only when the size changes; a refused size keeps a null target and is
  // not asked for again until the size changes or the device is lost.
  if (held.width != width || held.height != height) {
    held.width = width;
    held.height = height;
    held.target = MakeTarget(width, height);
  }
  return held.target.get();
}

std::vector<std::pair<int32_t, int32_t>> MyPostEffectRenderData::TargetSizes() const {
  std::vector<std::pair<int32_t, int32_t>> sizes;
  // Null targets are skipped, so the list holds only targets that exist, in the order ORG, the
  // pair in use, the aside pair, EXTRA, the reduced extras and the held pictures.
  auto add = [&](const std::unique_ptr<platform::Texture>& target) {
    if (target) sizes.emplace_back(target->Width(), target->Height());
  };
  add(m_org);
  add(m_source);
  add(m_work);
  add(m_asideSource);
  add(m_asideWork);
  add(m_extra);
  for (const ReducedExtra& reduced : m_reducedExtras) add(reduced.target);
  for (const ReducedExtra& held : m_held) add(held.target);
  return sizes;
}

void MyPostEffectRenderData::OnLostDevice() {
  // Every refusal flag and counter is cleared with the targets, so after the reset each target is
  // tried afresh; the quad is rebuilt by OnResetDevice.
  m_originalAsSource = false;
  m_reducedExtras.clear();
  m_held.clear();
  m_extra.reset();
  m_extraTried = false;
  m_source.reset();
  m_work.reset();
  m_asideSource.reset();
  m_asideWork.reset();
  m_org.reset();
  m_targetsTried = false;
  m_screenSizedRefused = false;
  m_cornerRuns = 0;
}
