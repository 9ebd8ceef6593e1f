// The graphics device: a back buffer of the display mode's size that is presented scaled
// into the window, textured quad drawing for the sprite batch and for pre-transformed
// quads, render targets, and the device status of the reset protocol. Two backends: OpenGL
// 3.3 core (the real one) and Null (no window; records every draw for tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math2d.h"
#include "platform/rect.h"
#include "platform/texture.h"

namespace platform {

class Window;
class Effect;
struct EffectDescription;

enum class DeviceStatus { Ok, Lost, NeedsReset };
enum class Backend { OpenGL, Null };

enum ClearFlag : uint32_t {
  kClearTarget = 1,
  kClearZBuffer = 2,
  kClearStencil = 4,
  // The target's alpha alone, to the colour's alpha; its colours stay.
  kClearAlpha = 8,
};

// One corner of a quad: position, colour (0xAARRGGBB), texture coordinates and the corner's
// own coordinates (0 or 1) for effects. 36 bytes, as the effect quads lay them out.
struct QuadVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 1.0f;
  float rhw = 1.0f;
  uint32_t colour = 0xFFFFFFFF;
  float u = 0.0f;
  float v = 0.0f;
  float s = 0.0f;
  float t = 0.0f;
};
static_assert(sizeof(QuadVertex) == 36);

// A quad in corner order top-left, top-right, bottom-left, bottom-right (as transformed),
// with the source rectangle it shows.
struct SpriteQuad {
  QuadVertex v[4];
  Rect source;
};

struct DrawState {
  bool blend = true;      // straight alpha: SRCALPHA / INVSRCALPHA on all four channels
  bool alphaTest = true;  // fragments with alpha 0 write nothing
};

// What the Null backend remembers of each quad drawn.
struct DrawRecord {
  const Texture* texture = nullptr;
  Rect source;
  Vector2 corners[4];  // top-left, top-right, bottom-left, bottom-right as drawn, in target pixels
  uint32_t colour = 0;
  bool blend = false;
  bool alphaTest = false;
  bool preTransformed = false;
  int effectPass = -1;  // pre-transformed quads: the pass the caller named; -1 for sprites
  const Texture* target = nullptr;
  // Pre-transformed quads of an effect's pass: the texture the pass reads as its source, and
  // the largest texture coordinates of the quad (where the pass reads it).
  const Texture* passSource = nullptr;
  Vector2 texMax;
  bool clipped = false;  // drawn under a clip rectangle (in drawing-area pixels)
  Rect clip;
};

class GraphicsDevice {
 public:
  // A device rendering into `window`, with a back buffer of width x height. Null (and the
  // reason in `error`) when OpenGL 3.3 core cannot be had.
  static std::unique_ptr<GraphicsDevice> CreateOpenGL(Window& window, int32_t width, int32_t height,
                                                      std::string* error = nullptr);
  static std::unique_ptr<GraphicsDevice> CreateNull(int32_t width, int32_t height);
  virtual ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  virtual Backend Kind() const = 0;
  int32_t BackBufferWidth() const { return m_width; }
  int32_t BackBufferHeight() const { return m_height; }

  // Ok, unless a test forced another status. OpenGL never loses its device; the reset
  // protocol still runs on mode changes.
  DeviceStatus TestCooperativeLevel() const { return m_status; }
  // Re-creates the back buffer with a new size. Textures (CPU and GPU copies) survive.
  bool Reset(int32_t width, int32_t height);
  int ResetCount() const { return m_resetCount; }

  // Test hooks: the status TestCooperativeLevel reports (a successful Reset brings it back to
  // Ok), and whether Reset fails.
  void ForceStatus(DeviceStatus status) { m_status = status; }
  void FailResets(bool fail) { m_failResets = fail; }
  // Test hook: only the next `count` resets fail.
  void FailNextResets(int count) { m_failNextResets = count; }

  virtual void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual bool BeginScene();
  virtual void EndScene();
  // Shows the back buffer in the window (scaled, letterboxed). Never waits for the display.
  virtual bool Present() = 0;
  // The current render target's pixels as 0xAARRGGBB words, rows top first.
  virtual std::vector<uint32_t> ReadPixels() = 0;
  // Until the next Present, the back buffer's alpha is no part of its picture (a scene's keys
  // travelled in it): what the window shows and what a read of the back buffer gets is opaque.
  // The alpha is made so only where something looks at it, a read or a window that keeps
  // alpha, instead of a masked clear of the whole back buffer every frame.
  void ShowOpaque() { m_showOpaque = true; }
  bool ShowsOpaque() const { return m_showOpaque; }

  // Draws into `target` (a texture made with kUsageRenderTarget) or, with null, into the
  // back buffer. The target's size becomes the drawing area.
  virtual bool SetRenderTarget(Texture* target) = 0;
  Texture* RenderTarget() const { return m_target; }
  // Copies the whole picture of one render target into another of the same size, pixel for
  // pixel (no filtering). False when either is no render target or the sizes differ.
  virtual bool CopyRenderTarget(Texture* from, Texture* to) = 0;
  // Copies the top-left corner of one render target, as large as the other, into that other
  // one pixel for pixel. False when either is no render target or `to` is the larger.
  virtual bool CopyRenderTargetCorner(Texture* from, Texture* to) = 0;
  // The same onto the back buffer, which must have the render target's size. False when the
  // device cannot: the caller then draws the picture instead.
  virtual bool CopyToBackBuffer(Texture* from) {
    (void)from;
    return false;
  }
  // The same where the caller has no further use for the render target's picture: the device
  // may hand the target's storage to the back buffer instead of copying it, and give the
  // target the back buffer's old storage, whose picture is then undefined.
  virtual bool MoveToBackBuffer(Texture* from) { return CopyToBackBuffer(from); }
  // For a render target of the back buffer's size whose picture is drawn anew and then moved
  // to the back buffer (MoveToBackBuffer) in this frame: the device may let the target draw
  // into the back buffer's own storage until then, and hold none of its own meanwhile. True
  // when it does: drawing into either then changes both, so nothing may draw into the back
  // buffer while reading the target. The move, or at the latest Present, ends the loan; the
  // target's picture is undefined after it, and it takes storage again when next used.
  virtual bool LendBackBuffer(Texture* to) {
    (void)to;
    return false;
  }
  // The bytes of level 0 the device holds for the back buffer and the render targets.
  virtual size_t RenderTargetBytes() const { return 0; }
  // The current target's size as draws see it: its canvas, of which it may hold the corner.
  int32_t TargetWidth() const { return m_target ? m_target->CanvasWidth() : m_width; }
  int32_t TargetHeight() const { return m_target ? m_target->CanvasHeight() : m_height; }
  // Sprite and pre-transformed quad positions are given in a drawing area of width x height
  // pixels that is stretched over the whole current target: a screen-sized scene drawn into
  // a smaller target keeps its screen coordinates and comes out at the target's size. Each
  // SetRenderTarget (and each reset) makes the area the new target's own size again.
  void SetDrawingArea(int32_t width, int32_t height) {
    m_areaWidth = width;
    m_areaHeight = height;
  }
  int32_t AreaWidth() const { return m_areaWidth > 0 ? m_areaWidth : TargetWidth(); }
  int32_t AreaHeight() const { return m_areaHeight > 0 ? m_areaHeight : TargetHeight(); }

  // Sprite quads: positions in drawing-area pixels where (0, 0) is the top-left corner of the top-
  // left pixel, so a texel maps onto a pixel exactly at integer positions. Drawn in order.
  virtual void DrawSpriteQuads(Texture* texture, const SpriteQuad* quads, size_t count,
                               const DrawState& state) = 0;
  // A pre-transformed quad: positions where pixel centres lie at integer coordinates (the
  // device adds half a pixel). While a pass of an effect is begun, that pass draws it (its
  // textures are the effect's); otherwise the texture times the vertex colour is drawn.
  virtual void DrawPreTransformedQuad(Texture* texture, const SpriteQuad& quad, const DrawState& state,
                                      int effectPass) = 0;

  // An effect for this device, built from the description. Null, with the reason, when the
  // description is unusable or (OpenGL) a pass does not compile or link. Effects must be
  // destroyed before their device; the OpenGL device releases what outlives it.
  virtual std::unique_ptr<Effect> CreateEffect(const EffectDescription& description, std::string* error) = 0;

  // Later draws (sprites and pre-transformed quads) change only the pixels inside this
  // rectangle of the drawing area; null lifts the clip. A change of render target or a reset
  // lifts it too. Draws still waiting in a sprite batch take the clip in force when the batch
  // is flushed, so a caller ends its batch before changing the clip.
  // At 0 .. 1, later draws write this key into the target's alpha where they cover it (weighed
  // by their own alpha, as blending weighs the colours) instead of their alpha: the scene's
  // picture carries a key (the depth of field's) for the effects that read it. kAlphaKept
  // leaves the target's alpha as it is; kAlphaAsDrawn (as made) writes the draws' own. Draws
  // still waiting in a sprite batch take the key in force when the batch is flushed.
  static constexpr float kAlphaAsDrawn = -1.0f;
  static constexpr float kAlphaKept = -2.0f;
  void SetAlphaKey(float key) { m_alphaKey = key; }
  float AlphaKey() const { return m_alphaKey; }

  // On, later sprite draws into a render target that shrink a picture beyond what its level 0
  // reads well read level 0 all the same where the device holds it and holds no smaller
  // levels up to date: for pictures averaged again afterwards (an effect's mask at a fraction
  // of the screen), whose draws then neither make those levels nor keep them. A picture the
  // device does not hold yet is read as it would be otherwise. Off as made.
  void SetCoarseShrinking(bool on) { m_coarseShrinking = on; }
  bool CoarseShrinking() const { return m_coarseShrinking; }

  void SetClipRect(const Rect* rect) {
    m_clipped = rect != nullptr;
    if (rect) m_clip = *rect;
  }
  const Rect* ClipRect() const { return m_clipped ? &m_clip : nullptr; }

  // Code that changes the backend's state behind the device's back (effects, text) calls
  // this, so the next draw sets its whole state again.
  virtual void InvalidateState() {}

  // OpenGL: a frame that draws into the back buffer only what the window shows already (the
  // same draws of the same pictures, unchanged) is neither drawn nor presented again; this
  // counts such frames. Off (as made), every frame is drawn as it is asked for; switched on,
  // from the next frame on.
  virtual uint64_t KeptFrames() const { return 0; }
  virtual void HoldFramesBack(bool hold) { (void)hold; }

  // A change of scene whose pictures are others (a battle after the menus): the device copies
  // of pictures read again from their files when needed, which are the only copies they have,
  // go now rather than after a long while undrawn, unless the frame being drawn draws them. A
  // picture drawn again is read again first, as after any such while.
  virtual void ForgetRereadCopies() {}

  // For the frame being drawn: once it is presented, the device copies of pictures whose
  // pixels are in memory (whole or packed), which it can make again from there, take no more
  // than `bytes`: the least recently used go first, never one the frame drew, and are made
  // again at their next draw. Below it they stay however long they go undrawn. In frames
  // that set none, such a copy goes after a while undrawn. A device that makes no copies
  // ignores it.
  virtual void SetCopyBudget(size_t bytes) { (void)bytes; }
  // What those copies (the ones a budget holds) that the last frame presented with a budget
  // or the one before it used, drawn or kept ahead, took then: what a frame asks to be held
  // at once, for a budget to follow (see platform::SeenUseBudget). 0 before any such frame, or
  // on a device that makes no copies.
  virtual size_t CopyBytesUsedLately() const { return 0; }

  // A picture about to come into view gets its device copy now rather than in the frame that
  // first draws it, for draws that step `texelStep` texels a pixel (above 1: shrunk), with the
  // smaller levels such draws read; one the device holds already is kept as if drawn now.
  // True when the device holds a copy afterwards. A device that makes no copies, or a render
  // target: nothing done, false.
  virtual bool UploadAhead(Texture* texture, float texelStep) {
    (void)texture;
    (void)texelStep;
    return false;
  }

  // Null backend: every quad drawn since the last ClearRecordedDraws. Empty elsewhere.
  virtual const std::vector<DrawRecord>& RecordedDraws() const;
  virtual void ClearRecordedDraws() {}

 protected:
  GraphicsDevice(int32_t width, int32_t height) : m_width(width), m_height(height) {}
  virtual bool ResetBackBuffer(int32_t width, int32_t height) = 0;

  int32_t m_width;
  int32_t m_height;
  Texture* m_target = nullptr;
  // The drawing area; 0 stands for the target's own size.
  int32_t m_areaWidth = 0;
  int32_t m_areaHeight = 0;
  bool m_inScene = false;
  bool m_clipped = false;
  Rect m_clip;
  float m_alphaKey = kAlphaAsDrawn;
  bool m_coarseShrinking = false;
  bool m_showOpaque = false;

 private:
  DeviceStatus m_status = DeviceStatus::Ok;
  bool m_failResets = false;
  int m_failNextResets = 0;
  int m_resetCount = 0;
};

}  // namespace platform
