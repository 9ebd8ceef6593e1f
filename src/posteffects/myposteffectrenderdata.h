// The shared pictures of the frame chain: the captured scene ORG, SOURCE as the next effect's
// input and WORK as its output, EXTRA for render-extra drawing at the screen's size (made when
// first asked for), smaller targets for render extras drawn at a reduced size and for small
// pictures held until the finishing pass, and the full-screen quad whose size the passes
// shrink and grow. SOURCE and WORK are one of two pairs: the screen-sized pair, for effects
// that draw at the screen's size, or the corner pair, two targets that hold the top-left
// corner of a screen-sized canvas, for a chain whose steps write no more than that corner
// (the finishing pass's small steps): a sixteenth of the memory where the steps draw at a
// quarter of each side. The targets are made when the chain first asks for them (the menus
// never do, so the program starts without them), and again at the new back-buffer size after
// every device reset.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/resetobjekt.h"
#include "platform/graphics.h"
#include "platform/texture.h"

class APIGraphics;

class MyPostEffectRenderData : public ResetObjekt {
 public:
  // Vertex order of the quad: top-left, top-right, bottom-left, bottom-right.
  enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

  // Registers with the graphics manager; the targets are made when first asked for.
  explicit MyPostEffectRenderData(APIGraphics* graphics);
  ~MyPostEffectRenderData() override;
  MyPostEffectRenderData(const MyPostEffectRenderData&) = delete;
  MyPostEffectRenderData& operator=(const MyPostEffectRenderData&) = delete;

  void OnResetDevice() override;
  void OnLostDevice() override;

  // Scale (1, 1) and the full-screen quad for the current back buffer: pixel edges at -0.5
  // and size - 0.5, both texture-coordinate pairs spanning 0 .. 1.
  void ResetQuad();
  // What a dynamic vertex buffer's discarding upload was: counted, so the chain's cost
  // stays visible.
  void UploadQuad() { ++m_uploads; }
  // Makes ORG if it is not made since the last reset (a refusal is kept until the next one).
  bool HasOriginal() const {
    MakeTargets();
    return m_org != nullptr;
  }
  // ORG, and SOURCE and WORK of the pair in use: the screen-sized pair made where no pair is
  // in use yet.
  bool IsComplete() const {
    MakeTargets();
    if (m_org && !m_source) const_cast<MyPostEffectRenderData*>(this)->UseScreenSized();
    return m_org && m_source && m_work;
  }
  // Whether ORG, SOURCE and WORK are made, without making them.
  bool TargetsMade() const { return m_org && m_source && m_work; }
  // SOURCE and WORK become the screen-sized pair, made if need be (the corner pair is kept
  // aside). False, with the pair in use unchanged, when the device refuses them.
  bool UseScreenSized();
  // SOURCE and WORK become the corner pair, holding at least width x height pixels of a
  // screen-sized canvas, made (or made again, larger) if need be. The screen-sized pair, if
  // any, is kept aside, and let go once the corner pair has served kScreenSizedKept chain
  // runs in a row. False, with the pair in use unchanged, when the device refuses them or
  // the corner is the whole screen.
  bool UseCorners(int32_t width, int32_t height);
  bool UsesCorners() const {
    return m_source && (m_source->Width() < m_width || m_source->Height() < m_height);
  }
  static constexpr int kScreenSizedKept = 60;
  // Whether the screen-sized pair is made, in use or aside.
  bool ScreenSizedHeld() const {
    auto screenSized = [&](const std::unique_ptr<platform::Texture>& t) {
      return t && t->Width() == m_width && t->Height() == m_height;
    };
    return screenSized(m_source) || screenSized(m_asideSource);
  }
  // The picture a pass wrote becomes the next effect's input: the two targets trade places
  // instead of copying a screen of pixels (each pass clears WORK before it draws).
  void SwapSourceAndWork() {
    m_source.swap(m_work);
    m_originalAsSource = false;
  }
  // SOURCE is ORG itself until the next pass's picture becomes SOURCE: a pass that reads the
  // captured picture needs no copy of it (the chain's finishing pass).
  void ReadOriginalAsSource(bool on) { m_originalAsSource = on; }
  // A picture finished in WORK becomes ORG the same way (ORG's old picture goes to WORK);
  // WORK must be the screen-sized pair's.
  void SwapOrgAndWork() {
    if (!UsesCorners()) m_org.swap(m_work);
  }

  // Told after each step of the chain (the capture, an effect's render extra and passes, the
  // finishing pass, the copy to the screen) with the effect's name (empty for the chain's
  // own steps) and the step: benchmarks time the steps one by one. Unset, nothing is told.
  std::function<void(const std::u16string& effect, const char* step)> stepDone;
  void NoteStep(const std::u16string& effect, const char* step) const {
    if (stepDone) stepDone(effect, step);
  }

  platform::SpriteQuad quad;
  float scaleX = 1.0f;
  float scaleY = 1.0f;

  platform::Texture* Org() const {
    MakeTargets();
    return m_org.get();
  }
  // The screen-sized picture for render extras, made on first use (null when the device
  // refuses it) and kept until the device is lost.
  platform::Texture* Extra();
  // A picture for render extras drawn at a reduced size: scaleX x scaleY of the screen
  // (each at most 1), made on first use and kept until the device is lost. EXTRA itself
  // at full size, or when the smaller target cannot be had.
  platform::Texture* ExtraAt(float scaleX, float scaleY);
  // A small picture of width x height kept in place `slot` until the finishing pass reads
  // it: made on first use, made again when the size changes, kept until the device is lost.
  // Null when the device refuses it.
  platform::Texture* Held(size_t slot, int32_t width, int32_t height);
  // The picture in place `slot`, if any, goes: a pass that reads its picture elsewhere now.
  void LetGoHeld(size_t slot) {
    if (slot < m_held.size()) m_held[slot] = ReducedExtra{0, 0, nullptr};
  }
  // The sizes of every render target the chain holds now (ORG, both pairs, the extras and
  // the held pictures), for a look at what it keeps.
  std::vector<std::pair<int32_t, int32_t>> TargetSizes() const;
  platform::Texture* Source() const {
    IsComplete();
    return m_originalAsSource ? m_org.get() : m_source.get();
  }
  platform::Texture* Work() const {
    IsComplete();
    return m_work.get();
  }
  int32_t Width() const { return m_width; }
  // Counts the resets: targets made again hold none of the pictures drawn before.
  uint32_t Generation() const { return m_generation; }
  int32_t Height() const { return m_height; }
  uint64_t Uploads() const { return m_uploads; }

 private:
  APIGraphics* m_graphics;
  // A render target of that size, or null when the device refuses it.
  std::unique_ptr<platform::Texture> MakeTarget(int32_t width, int32_t height) const;
  // ORG at the screen's size, once after each reset.
  void MakeTargets() const;

  // Made on first use by the getters, hence mutable.
  mutable std::unique_ptr<platform::Texture> m_org;
  // SOURCE and WORK of the pair in use, and the other pair, kept aside (either may be null).
  std::unique_ptr<platform::Texture> m_source, m_work;
  std::unique_ptr<platform::Texture> m_asideSource, m_asideWork;
  mutable bool m_targetsTried = false;
  // The screen-sized pair refused since the last reset.
  bool m_screenSizedRefused = false;
  // Chain runs on the corner pair since the screen-sized pair was last used.
  int m_cornerRuns = 0;
  std::unique_ptr<platform::Texture> m_extra;
  bool m_extraTried = false;
  bool m_originalAsSource = false;
  struct ReducedExtra {
    int32_t width;
    int32_t height;
    std::unique_ptr<platform::Texture> target;
  };
  std::vector<ReducedExtra> m_reducedExtras;
  std::vector<ReducedExtra> m_held;
  int32_t m_width = 0;
  uint32_t m_generation = 0;
  int32_t m_height = 0;
  uint64_t m_uploads = 0;
};
