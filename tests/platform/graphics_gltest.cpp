// The OpenGL backend offscreen: clearing, pixel-exact sprites, blending, pre-transformed
// quads, render targets and resets, checked on read-back pixels.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/effect.h"
#include "platform/graphics.h"
#include "platform/mipchain.h"
#include "platform/spritebatch.h"
#include "platform/window.h"
#include "platform/zeropages.h"
#include "support/resident.h"

using platform::GraphicsDevice;
using platform::SpriteBatch;
using platform::Texture;
using platform::Vector2;

namespace {

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = platform::Window::Create(u"test", 64, 48, &error);
    ASSERT_NE(window, nullptr) << error;
    device = GraphicsDevice::CreateOpenGL(*window, 64, 48, &error);
    ASSERT_NE(device, nullptr) << error;
    batch = std::make_unique<SpriteBatch>(*device);
  }

  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y, int width = 64) {
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  }

  // The texture drawn at (3, 2), scaled, over a cleared blue target: the target's pixels.
  std::vector<uint32_t> DrawScaled(Texture* t, float scale) {
    device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
    batch->Begin(0);
    const Vector2 size(scale, scale), pos(3, 2);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, &size, nullptr, 0, &pos));
    batch->Draw(t, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    return device->ReadPixels();
  }

  std::shared_ptr<Texture> Pattern(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        t->MutablePixels()[y * w + x] = 0xFF000000u | uint32_t(x * 31 << 16 | y * 29 << 8 | (x ^ y) * 17);
    t->MarkAllDirty();
    return t;
  }

  // The target cleared to `clear`, with a 16x16 pattern drawn at (x, 5) over it.
  void Paint(Texture* target, uint32_t clear, float x) {
    if (!m_pattern) m_pattern = Pattern(16, 16);
    ASSERT_TRUE(device->SetRenderTarget(target));
    device->Clear(platform::kClearTarget, clear, 1.0f, 0);
    batch->Begin(0);
    Vector2 at(x, 5);
    batch->Draw(m_pattern.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    batch->End();
  }

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<GraphicsDevice> device;
  std::unique_ptr<SpriteBatch> batch;
  std::shared_ptr<Texture> m_pattern;
};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// A 64x32 texture with a chain, of opaque pixels from a generator started at seed.
std::shared_ptr<Texture> NoiseTexture(uint32_t seed) {
  auto t = std::make_shared<Texture>(64, 32, 0);
  for (int i = 0; i < 64 * 32; ++i) {
    seed = seed * 1664525u + 1013904223u;
    t->MutablePixels()[i] = seed | 0x80000000u;
  }
  t->MarkAllDirty();
  return t;
}

}  // namespace

TEST_F(GlDeviceTest, ClearsAndReadsBackTheBackBuffer) {
  device->Clear(platform::kClearTarget | platform::kClearZBuffer | platform::kClearStencil, 0xFF336699, 1.0f,
                0);
  auto pixels = device->ReadPixels();
  ASSERT_EQ(pixels.size(), 64u * 48u);
  for (uint32_t p : pixels) ASSERT_EQ(p, 0xFF336699u);
  EXPECT_TRUE(device->Present());
}

TEST_F(GlDeviceTest, PresentPutsTheBackBufferInTheWindowPixelForPixel) {
  // A window of the back buffer's own size: every window pixel is its back-buffer pixel, the
  // top row on top, with nothing blended between neighbours.
  auto texture = Pattern(16, 16);
  device->Clear(platform::kClearTarget, 0xFF102030, 1.0f, 0);
  batch->Begin(0);
  Vector2 at(3, 5);
  batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
  batch->End();
  const auto back = device->ReadPixels();
  ASSERT_TRUE(device->Present());
  std::vector<uint32_t> shown(64 * 48);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, 64, 48, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, shown.data());
  device->InvalidateState();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(shown[size_t(47 - y) * 64 + size_t(x)] | 0xFF000000u, At(back, x, y) | 0xFF000000u)
          << x << "," << y;
}

// A render target handed to the back buffer rather than copied: the back buffer and the window
// show its picture, and the target, given the back buffer's old storage, draws and is read as
// any target is, its edges clamped when a stretched draw filters across them; moved again, it
// shows its new picture.
TEST_F(GlDeviceTest, ARenderTargetMovedToTheBackBufferShowsThereAndGoesOnAsATarget) {
  auto moved = std::make_shared<Texture>(64, 48, 1, platform::kUsageRenderTarget);
  auto fresh = std::make_shared<Texture>(64, 48, 1, platform::kUsageRenderTarget);
  Paint(moved.get(), 0xFF102030, 3);
  const auto first = device->ReadPixels();
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  device->Clear(platform::kClearTarget, 0xFFFF0000, 1.0f, 0);
  ASSERT_TRUE(device->MoveToBackBuffer(moved.get()));
  EXPECT_EQ(device->ReadPixels(), first);
  ASSERT_TRUE(device->Present());
  std::vector<uint32_t> shown(64 * 48);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, 64, 48, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, shown.data());
  device->InvalidateState();
  for (int y = 0; y < 48; ++y)
    ASSERT_EQ(shown[size_t(47 - y) * 64 + 10] | 0xFF000000u, At(first, 10, y) | 0xFF000000u) << y;

  // The same picture in the moved target and in one that never was, each laid over the back
  // buffer by a quad that reads beyond its edges with the texture's own filter: the same pixels.
  std::vector<uint32_t> stretched[2];
  for (int i = 0; i < 2; ++i) {
    Texture* target = i == 0 ? moved.get() : fresh.get();
    Paint(target, 0xFF405060, 50);
    EXPECT_NE(device->ReadPixels(), first);
    ASSERT_TRUE(device->SetRenderTarget(nullptr));
    device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
    platform::SpriteQuad quad;
    for (int c = 0; c < 4; ++c) {
      quad.v[c].x = 4.0f + float(c & 1) * 50.0f;
      quad.v[c].y = 3.0f + float(c >> 1) * 40.0f;
      quad.v[c].u = -0.25f + float(c & 1) * 1.5f;
      quad.v[c].v = -0.25f + float(c >> 1) * 1.5f;
    }
    device->DrawPreTransformedQuad(target, quad, platform::DrawState{false, false}, 0);
    stretched[i] = device->ReadPixels();
  }
  EXPECT_EQ(stretched[0], stretched[1]);
  ASSERT_TRUE(device->SetRenderTarget(moved.get()));
  const auto second = device->ReadPixels();
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  ASSERT_TRUE(device->MoveToBackBuffer(moved.get()));
  EXPECT_EQ(device->ReadPixels(), second);
  // A target of another size is refused, as a copy is.
  auto small = std::make_shared<Texture>(32, 24, 1, platform::kUsageRenderTarget);
  ASSERT_TRUE(device->SetRenderTarget(small.get()));
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  EXPECT_FALSE(device->MoveToBackBuffer(small.get()));
  EXPECT_EQ(device->ReadPixels(), second);
}

// A screen-sized target lent the back buffer's storage draws its picture there and holds none
// of its own: read as a texture or a target, the picture is the one drawn; moved, the back
// buffer and the window show it and the device holds one screen for the two. Drawn again as
// any target, it takes storage of its own again. Where another target holds the finished
// picture (the two traded places), that one is shown and the lent one keeps what it drew.
TEST_F(GlDeviceTest, ATargetLentTheBackBufferDrawsThereAndHoldsNoScreenOfItsOwn) {
  constexpr size_t kScreen = 64 * 48 * sizeof(uint32_t);
  auto org = std::make_shared<Texture>(64, 48, 1, platform::kUsageRenderTarget);
  auto work = std::make_shared<Texture>(64, 48, 1, platform::kUsageRenderTarget);
  auto shown = [&] {
    std::vector<uint32_t> window(64 * 48), rows(64 * 48);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, 64, 48, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, window.data());
    device->InvalidateState();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) rows[size_t(y) * 64 + size_t(x)] = window[size_t(47 - y) * 64 + size_t(x)];
    return rows;
  };
  auto opaque = [](std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  };
  Paint(org.get(), 0xFF102030, 3);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  EXPECT_EQ(device->RenderTargetBytes(), 2 * kScreen);

  ASSERT_TRUE(device->LendBackBuffer(org.get()));
  EXPECT_EQ(device->RenderTargetBytes(), kScreen) << "the target's own storage goes";
  Paint(org.get(), 0xFF405060, 20);
  const auto drawn = device->ReadPixels();
  // Read as a texture, pixel for pixel, into another target.
  platform::SpriteQuad quad;
  for (int c = 0; c < 4; ++c) {
    quad.v[c].x = -0.5f + float(c & 1) * 64.0f;
    quad.v[c].y = -0.5f + float(c >> 1) * 48.0f;
    quad.v[c].u = float(c & 1);
    quad.v[c].v = float(c >> 1);
  }
  ASSERT_TRUE(device->SetRenderTarget(work.get()));
  device->DrawPreTransformedQuad(org.get(), quad, platform::DrawState{false, false}, 0);
  EXPECT_EQ(device->ReadPixels(), drawn) << "read as a texture";
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  ASSERT_TRUE(device->MoveToBackBuffer(org.get()));
  EXPECT_EQ(device->ReadPixels(), drawn);
  EXPECT_EQ(device->RenderTargetBytes(), 2 * kScreen) << "the back buffer and the other target";
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(shown(), opaque(drawn));

  // An ordinary target again.
  Paint(org.get(), 0xFF000000, 40);
  const auto again = device->ReadPixels();
  EXPECT_NE(again, drawn);
  EXPECT_EQ(again[size_t(10) * 64 + 45], 0xFF000000u | uint32_t(5 * 31 << 16 | 5 * 29 << 8 | (5 ^ 5) * 17));
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  EXPECT_EQ(device->RenderTargetBytes(), 3 * kScreen);

  // The finished picture in the other target: it is shown, the lent target keeps its picture.
  ASSERT_TRUE(device->LendBackBuffer(org.get()));
  EXPECT_FALSE(device->LendBackBuffer(work.get())) << "one loan at a time";
  Paint(org.get(), 0xFF102030, 3);
  const auto captured = device->ReadPixels();
  Paint(work.get(), 0xFF00FF00, 30);
  const auto finished = device->ReadPixels();
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  ASSERT_TRUE(device->MoveToBackBuffer(work.get()));
  EXPECT_EQ(device->ReadPixels(), finished);
  ASSERT_TRUE(device->SetRenderTarget(org.get()));
  EXPECT_EQ(device->ReadPixels(), captured);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  EXPECT_EQ(device->RenderTargetBytes(), 2 * kScreen);
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(shown(), opaque(finished));

  // Presented without a move, the picture drawn is shown all the same.
  ASSERT_TRUE(device->LendBackBuffer(work.get()));
  Paint(work.get(), 0xFF203040, 12);
  const auto unmoved = device->ReadPixels();
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(shown(), opaque(unmoved));

  auto small = std::make_shared<Texture>(32, 24, 1, platform::kUsageRenderTarget);
  EXPECT_FALSE(device->LendBackBuffer(small.get())) << "another size";
}

// Keys that travelled in the back buffer's alpha are no part of what the window shows: asked
// to show it opaque, a read of the back buffer gets it opaque until the frame is presented,
// while a render target read meanwhile keeps its alpha, and neither device touches the colours.
TEST_F(GlDeviceTest, TheBackBufferShowsOpaqueUntilPresentedWhereAsked) {
  std::unique_ptr<GraphicsDevice> null = GraphicsDevice::CreateNull(64, 48);
  for (GraphicsDevice* d : {device.get(), null.get()}) {
    const char* name = d == null.get() ? "null" : "OpenGL";
    auto target = std::make_shared<Texture>(8, 8, 1, platform::kUsageRenderTarget);
    d->Clear(platform::kClearTarget, 0x40336699, 1.0f, 0);
    EXPECT_EQ(d->ReadPixels()[0], 0x40336699u) << name << ": not asked";
    d->ShowOpaque();
    ASSERT_TRUE(d->SetRenderTarget(target.get())) << name;
    d->Clear(platform::kClearTarget, 0x20112233, 1.0f, 0);
    for (uint32_t p : d->ReadPixels())
      ASSERT_EQ(p, 0x20112233u) << name << ": a render target keeps its alpha";
    ASSERT_TRUE(d->SetRenderTarget(nullptr)) << name;
    for (uint32_t p : d->ReadPixels()) ASSERT_EQ(p, 0xFF336699u) << name << ": shown opaque";
    ASSERT_TRUE(d->Present()) << name;
    EXPECT_FALSE(d->ShowsOpaque()) << name;
    EXPECT_EQ(d->ReadPixels()[0], 0x40336699u) << name << ": the next frame is not asked";
    device->InvalidateState();
  }
}

TEST_F(GlDeviceTest, SpritesMapTexelsOntoPixelsExactly) {
  auto texture = Pattern(8, 8);
  device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
  for (uint32_t flags : {0u, SpriteBatch::kAlphaBlend}) {
    batch->Begin(flags);
    Vector2 at(5, 7);
    batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    platform::Rect part{2, 1, 6, 4};
    Vector2 at2(40, 30);
    batch->Draw(texture.get(), &part, nullptr, &at2, 0xFFFFFFFF);
    batch->End();
    auto pixels = device->ReadPixels();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(At(pixels, 5 + x, 7 + y), texture->PixelAt(x, y)) << x << "," << y;
    EXPECT_EQ(At(pixels, 4, 7), 0xFF000000u);
    EXPECT_EQ(At(pixels, 13, 7), 0xFF000000u);
    EXPECT_EQ(At(pixels, 5, 15), 0xFF000000u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(At(pixels, 40 + x, 30 + y), texture->PixelAt(2 + x, 1 + y));
    EXPECT_EQ(At(pixels, 44, 30), 0xFF000000u);
  }
  // A changed texel reaches the screen through the next draw.
  int32_t pitch;
  platform::Rect one{0, 0, 1, 1};
  *texture->Lock(&one, pitch) = 0xFFABCDEF;
  texture->Unlock();
  batch->Begin(0);
  Vector2 at(5, 7);
  batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
  batch->End();
  EXPECT_EQ(At(device->ReadPixels(), 5, 7), 0xFFABCDEFu);
}

TEST_F(GlDeviceTest, AlphaBlendsStraightOnAllChannelsAndModulatesByColour) {
  auto texture = std::make_shared<Texture>(2, 1);
  texture->MutablePixels()[0] = 0x80FF0000;  // half-transparent red
  texture->MutablePixels()[1] = 0x00FFFFFF;  // fully transparent white
  device->Clear(platform::kClearTarget, 0xFF0000C8, 1.0f, 0);
  batch->Begin(SpriteBatch::kAlphaBlend);
  Vector2 at(0, 0);
  batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
  batch->End();
  auto pixels = device->ReadPixels();
  uint32_t blended = At(pixels, 0, 0);
  EXPECT_NEAR(Channel(blended, 16), 128, 1);
  EXPECT_NEAR(Channel(blended, 0), 200 * 127 / 255, 1);
  // Destination alpha becomes a*a + d*(1-a).
  EXPECT_NEAR(Channel(blended, 24), 191, 1);
  EXPECT_EQ(At(pixels, 1, 0), 0xFF0000C8u);

  // Opaque drawing writes even transparent texels.
  batch->Begin(0);
  batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
  batch->End();
  EXPECT_EQ(At(device->ReadPixels(), 1, 0), 0x00FFFFFFu);

  auto white = std::make_shared<Texture>(1, 1);
  white->MutablePixels()[0] = 0xFFFFFFFF;
  batch->Begin(SpriteBatch::kAlphaBlend);
  Vector2 at2(10, 10);
  batch->Draw(white.get(), nullptr, nullptr, &at2, 0xFF804020);
  batch->End();
  EXPECT_EQ(At(device->ReadPixels(), 10, 10), 0xFF804020u);
}

TEST_F(GlDeviceTest, TransformedSpritesScaleAndMirror) {
  auto texture = Pattern(4, 4);
  device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
  batch->Begin(0);
  Vector2 scale(-1, 1), pos(20, 0);
  batch->SetTransform(platform::Transformation2D(nullptr, 0, &scale, nullptr, 0, &pos));
  batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  batch->End();
  auto pixels = device->ReadPixels();
  // Mirrored about x = 20: texel 0 lands on pixel 19, texel 3 on pixel 16.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(pixels, 19 - x, 2), texture->PixelAt(x, 2));
}

TEST_F(GlDeviceTest, SpritesPartlyOffTheTargetShowWhatTheWholeSpriteShowsThere) {
  // Each pixel of the back buffer must take the colour the whole quad gives it: the same quads
  // drawn 32 pixels further in on a target of twice the size, where nothing of them is off.
  auto texture = std::make_shared<Texture>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t alpha = (x + y) % 3 == 0 ? 0x80 : 0xFF;
      texture->MutablePixels()[y * 16 + x] =
          alpha << 24 | uint32_t(x * 15 << 16 | y * 13 << 8 | (x ^ y) * 11);
    }
  texture->MarkAllDirty();
  auto big = std::make_shared<Texture>(128, 96, 1, platform::kUsageRenderTarget);
  // Corners x0..x1 by y0..y1; the texture's u runs along x, or along y where turned.
  auto quadAt = [](float x0, float y0, float x1, float y1, bool turned) {
    platform::SpriteQuad q;
    for (int i = 0; i < 4; ++i) {
      const float fx = float(i & 1), fy = float(i >> 1);
      q.v[i].x = x0 + (x1 - x0) * fx;
      q.v[i].y = y0 + (y1 - y0) * fy;
      q.v[i].u = turned ? fy : fx;
      q.v[i].v = turned ? 1.0f - fx : fy;
      q.v[i].s = fx;
      q.v[i].t = fy;
    }
    return q;
  };
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    bool turned, blend;
    int tolerance;  // per channel: the filter's rounding between texels
  } cases[] = {
      {"off the left", -5, 10, 11, 26, false, false, 0},
      {"off the right and the bottom, blended", 56, 40, 72, 56, false, true, 0},
      {"off the top, enlarged between pixels", 20.5f, -9.25f, 60.5f, 14.75f, false, true, 2},
      {"mirrored, off the left", 6, 20, -10, 36, false, false, 0},
      {"upside down, off the bottom", 30, 55, 46, 39, false, true, 0},
      {"shrunk, off the right", 58.3f, 3, 71.1f, 15.8f, false, false, 2},
      {"turned by a quarter, off the left and the top", -7, -3, 9, 13, true, true, 0},
      {"wholly off", 70, 10, 86, 26, false, false, 0},
      {"over the whole target, enlarged", -40, -30, 100, 70, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> pictures[2];
    for (int inBig = 0; inBig < 2; ++inBig) {
      ASSERT_TRUE(device->SetRenderTarget(inBig ? big.get() : nullptr));
      const float dx = inBig ? 32.0f : 0.0f, dy = inBig ? 24.0f : 0.0f;
      device->Clear(platform::kClearTarget, 0xFF204060, 1.0f, 0);
      const platform::SpriteQuad quad = quadAt(c.x0 + dx, c.y0 + dy, c.x1 + dx, c.y1 + dy, c.turned);
      device->DrawSpriteQuads(texture.get(), &quad, 1, platform::DrawState{c.blend, c.blend});
      pictures[inBig] = device->ReadPixels();
    }
    ASSERT_TRUE(device->SetRenderTarget(nullptr));
    bool drew = false;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t cut = At(pictures[0], x, y), whole = At(pictures[1], x + 32, y + 24, 128);
        drew = drew || cut != 0xFF204060u;
        for (int shift : {24, 16, 8, 0})
          ASSERT_NEAR(Channel(cut, shift), Channel(whole, shift), c.tolerance) << x << "," << y;
      }
    EXPECT_EQ(drew, c.x0 < 64.0f) << "a quad with a part on the target draws it";
  }
}

TEST_F(GlDeviceTest, ADrawOfManyQuadsDrawsEveryOne) {
  // More quads in one draw than the driver takes at once: each one-pixel quad has a colour of
  // its own, so a quad left out or drawn twice in the wrong place shows.
  std::vector<platform::SpriteQuad> quads;
  auto colourOf = [](int x, int y) { return 0xFF000000u | uint32_t(x * 4 << 16 | y * 5 << 8 | (x + y)); };
  for (int y = 0; y < 48; y += 2)
    for (int x = 0; x < 64; ++x) {
      platform::SpriteQuad q;
      for (int i = 0; i < 4; ++i) {
        q.v[i].x = float(x + (i & 1));
        q.v[i].y = float(y + (i >> 1));
        q.v[i].colour = colourOf(x, y);
      }
      quads.push_back(q);
    }
  ASSERT_GT(quads.size(), 1000u);
  device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
  device->DrawSpriteQuads(nullptr, quads.data(), quads.size(), platform::DrawState{false, false});
  const auto pixels = device->ReadPixels();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(At(pixels, x, y), y % 2 ? 0xFF000000u : colourOf(x, y)) << x << "," << y;
}

TEST_F(GlDeviceTest, DrawsThatFillTheVertexBuffersOneAfterAnotherDrawEveryQuad) {
  // The draws of a frame go into a few vertex buffers in turn, each made as the draws first
  // reach it and taken again from its start once the last is full. Every draw here has quads
  // of colours of its own, enough draws to fill each buffer and come back to the first, and
  // a draw that would run past a buffer's end must start the next one: after each, every
  // quad of it is on the target and no stale one from an earlier draw.
  auto colourOf = [](int x, int y, int draw) {
    return 0xFF000000u | uint32_t((x * 4 + draw * 16) % 256 << 16 | (y * 5 + draw * 7) % 256 << 8 | draw);
  };
  constexpr int kDraws = 12;  // of 1536 quads: past three buffers of 4096 and into the first again
  for (int draw = 0; draw < kDraws; ++draw) {
    std::vector<platform::SpriteQuad> quads;
    const int row = draw % 2;  // the even or the odd rows, so each draw covers the other's
    for (int y = row; y < 48; y += 2)
      for (int x = 0; x < 64; ++x) {
        platform::SpriteQuad q;
        for (int i = 0; i < 4; ++i) {
          q.v[i].x = float(x + (i & 1));
          q.v[i].y = float(y + (i >> 1));
          q.v[i].colour = colourOf(x, y, draw);
        }
        quads.push_back(q);
      }
    device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
    device->DrawSpriteQuads(nullptr, quads.data(), quads.size(), platform::DrawState{false, false});
    const auto pixels = device->ReadPixels();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(At(pixels, x, y), y % 2 == row ? colourOf(x, y, draw) : 0xFF000000u)
            << "draw " << draw << " at " << x << "," << y;
  }
}

TEST_F(GlDeviceTest, MipmappedSpritesReadLevelZeroAtTheirSizeAndTheChainWhenShrunk) {
  // One-texel black and white squares: level 0 is the pattern, every smaller level grey.
  auto texture = std::make_shared<Texture>(16, 16, 5);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) texture->MutablePixels()[y * 16 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  texture->MarkAllDirty();
  struct Case {
    const char* name;
    float scale;
    float rotation;
    bool pattern;  // level 0's squares (else the grey of the smaller levels)
  } cases[] = {
      {"own size", 1.0f, 0.0f, true},
      {"own size, turned a quarter", 1.0f, 1.5707964f, true},
      // At 0.4 the pixel centres fall between texel centres, where level 0 alone would give
      // a quarter or three quarters of white, not the chain's grey.
      {"shrunk", 0.4f, 0.0f, false},
      {"shrunk and turned", 0.4f, 0.5f, false},
  };
  for (const Case& c : cases) {
    // A magnifying quad in the same batch does not take the shrunk one's mip chain away.
    for (bool withLargeQuad : {false, true}) {
      device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
      batch->Begin(0);
      const Vector2 scale(c.scale, c.scale), centre(8.0f * c.scale, 8.0f * c.scale), pos(24, 16);
      batch->SetTransform(platform::Transformation2D(nullptr, 0, &scale, &centre, c.rotation, &pos));
      batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
      if (withLargeQuad) {
        const Vector2 twice(2.0f, 2.0f), corner(0, 0);
        batch->SetTransform(platform::Transformation2D(nullptr, 0, &twice, nullptr, 0, &corner));
        platform::Rect one{0, 0, 2, 2};
        batch->Draw(texture.get(), &one, nullptr, nullptr, 0xFFFFFFFF);
      }
      batch->End();
      const auto pixels = device->ReadPixels();
      const uint32_t middle = At(pixels, 24 + int(4 * c.scale), 16 + int(4 * c.scale));
      if (c.pattern) {
        EXPECT_TRUE(middle == 0xFF000000u || middle == 0xFFFFFFFFu) << c.name << std::hex << " " << middle;
      } else {
        EXPECT_NEAR(Channel(middle, 8), 128, 12) << c.name << (withLargeQuad ? " beside a large quad" : "");
      }
    }
  }
}

// The minifying filter of the sampler a draw left on unit 0 (the texture's own without one).
GLint MinFilterInUse() {
  glActiveTexture(GL_TEXTURE0);
  GLint sampler = 0, filter = 0;
  glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
  if (sampler)
    glGetSamplerParameteriv(GLuint(sampler), GL_TEXTURE_MIN_FILTER, &filter);
  else
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  return filter;
}

TEST_F(GlDeviceTest, SpritesReadTheCheapestFilterThatKeepsTheirPicture) {
  // One-texel black and white squares with a chain: level 0 is the pattern, every smaller level
  // grey, so a pixel shows which levels were read and how far between texels it fell.
  auto squares = std::make_shared<Texture>(16, 16, 5);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) squares->MutablePixels()[y * 16 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  squares->MarkAllDirty();
  auto pattern = Pattern(16, 16);
  // Level 0 alone read bilinearly at pixel (20 + k, 10 + k) of the squares drawn from (20, 10)
  // at `scale`: the pixel centre lies at texel position p on both axes.
  auto levelZeroAt = [](float scale, int k) {
    const double p = (k + 0.5) / scale - 0.5, i = std::floor(p), f = p - i;
    const double w[2] = {1.0 - f, f};
    double value = 0.0;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) value += w[dx] * w[dy] * ((int(i) * 2 + dx + dy) % 2 ? 255.0 : 0.0);
    return value;
  };
  struct Case {
    const char* name;
    Texture* texture;
    float scale, rotation;
    Vector2 at;
    GLint filter;
    int k;         // the pixel looked at: (20 + k, 10 + k)
    double value;  // its green; -1: every pixel its texel exactly; -2: the chain's grey
  } cases[] = {
      // On whole pixels 1:1, each pixel centre is a texel centre: the nearest texel is the picture.
      {"own size on whole pixels", pattern.get(), 1.0f, 0.0f, {20, 10}, GL_NEAREST, 0, -1},
      {"turned a quarter on whole pixels", pattern.get(), 1.0f, 1.5707964f, {20, 10}, GL_NEAREST, 0, -1},
      // Half a pixel off, the filter blends neighbours: a camera between pixels still moves smoothly.
      {"own size between pixels", squares.get(), 1.0f, 0.0f, {19.5f, 10}, GL_LINEAR, 2, 127.5},
      // A step that is not quite 1 drifts off the texel centres across the picture.
      {"slightly larger", squares.get(), 1.03f, 0.0f, {20, 10}, GL_LINEAR, 12, levelZeroAt(1.03f, 12)},
      // Shrunk by less than half a mip level: level 0 alone, no chain's grey blended in.
      {"shrunk a little", squares.get(), 0.9f, 0.0f, {20, 10}, GL_LINEAR, 0, levelZeroAt(0.9f, 0)},
      {"shrunk to the edge", squares.get(), 0.72f, 0.0f, {20, 10}, GL_LINEAR, 0, levelZeroAt(0.72f, 0)},
      // Shrunk by more: the trilinear filter over the chain.
      {"shrunk more", squares.get(), 0.68f, 0.0f, {20, 10}, GL_LINEAR_MIPMAP_LINEAR, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
    batch->Begin(0);
    const Vector2 scale(c.scale, c.scale), centre(0, 0);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, &scale, &centre, c.rotation, &c.at));
    batch->Draw(c.texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    EXPECT_EQ(MinFilterInUse(), c.filter);
    const auto pixels = device->ReadPixels();
    if (c.value == -1) {
      // A quarter turn about the corner: texel (x, y) lands left of it, on pixel (19 - y, 10 + x).
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const int px = c.rotation == 0.0f ? 20 + x : 19 - y, py = c.rotation == 0.0f ? 10 + y : 10 + x;
          ASSERT_EQ(At(pixels, px, py), c.texture->PixelAt(x, y)) << x << "," << y;
        }
    } else if (c.value >= 0) {
      EXPECT_NEAR(Channel(At(pixels, 20 + c.k, 10 + c.k), 8), c.value, 3);
    } else {
      // The chain's grey weighs in: well above level 0's value there.
      EXPECT_GT(Channel(At(pixels, 20 + c.k, 10 + c.k), 8), levelZeroAt(c.scale, c.k) + 12);
    }
  }
}

TEST_F(GlDeviceTest, TheFirstFrameDrawsTheSamePixelsAsEveryLaterOne) {
  // The software rasteriser chooses its cheaper path for a frame from state it learns at a draw;
  // a fresh device's first frame of pictures blended between pixels (the loading screen's, say)
  // must come out as the same frame drawn again does.
  auto picture = Pattern(16, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      picture->MutablePixels()[y * 16 + x] &= (x + y) % 3 ? 0xFFFFFFFFu : 0x80FFFFFFu;
  picture->MarkAllDirty();
  const auto frame = [&] {
    device->Clear(platform::kClearTarget, 0xFF203040, 1.0f, 0);
    batch->Begin(SpriteBatch::kAlphaBlend);
    const Vector2 size(2.7f, 2.3f), pos(3.5f, 2.25f);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, &size, nullptr, 0, &pos));
    batch->Draw(picture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    return device->ReadPixels();
  };
  const std::vector<uint32_t> first = frame();
  const std::vector<uint32_t> second = frame();
  ASSERT_EQ(first.size(), second.size());
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(At(first, x, y), At(second, x, y)) << x << "," << y;
}

TEST_F(GlDeviceTest, QuadsOfOneColourDrawTheSamePictureAsQuadsOfMixedColours) {
  // A draw whose quads all have one colour takes a cheaper program (the texture alone, or times
  // the colour as a uniform) unless it tests alpha without blending; a second quad of another
  // colour keeps the draw on the general one. Both pictures must match, transparent and
  // half-transparent texels included, on the back buffer and on a render target: to the bit
  // where texels lie 1:1 on whole pixels, within the filter's rounding between texels.
  auto texture = std::make_shared<Texture>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t alpha = x < 2 ? 0x00 : x < 4 ? 0x80 : x < 6 ? 0x3C : 0xFF;
      texture->MutablePixels()[y * 8 + x] = alpha << 24 | uint32_t(x * 37 << 16 | y * 23 << 8 | (x ^ y) * 29);
    }
  texture->MarkAllDirty();
  auto background = Pattern(64, 48);
  auto target = std::make_shared<Texture>(64, 48, 1, platform::kUsageRenderTarget);
  auto quadAt = [](float x, float y, float w, float h, uint32_t colour) {
    platform::SpriteQuad q;
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      q.v[i].x = xs[i];
      q.v[i].y = ys[i];
      q.v[i].u = us[i];
      q.v[i].v = vs[i];
      q.v[i].colour = colour;
    }
    return q;
  };
  struct Case {
    const char* name;
    bool textured;
    uint32_t colour;
    platform::DrawState state;
    float x, scale;
    int tolerance;  // per channel
  } cases[] = {
      {"white, blended", true, 0xFFFFFFFF, {true, true}, 5, 1, 0},
      {"tinted, blended", true, 0x80FF8040, {true, true}, 5, 1, 0},
      {"tinted, blended without the alpha test", true, 0xC0408020, {true, false}, 5, 1, 0},
      {"white, opaque", true, 0xFFFFFFFF, {false, false}, 5, 1, 0},
      {"tinted, opaque", true, 0x7F20C0FF, {false, false}, 5, 1, 0},
      {"white, alpha-tested without blending", true, 0xFFFFFFFF, {false, true}, 5, 1, 0},
      {"no texture, blended", false, 0x80FF8040, {true, true}, 5, 1, 0},
      {"no texture, opaque", false, 0xFF336699, {false, false}, 5, 1, 0},
      {"white, blended, between pixels", true, 0xFFFFFFFF, {true, true}, 5.5f, 1, 2},
      {"tinted, blended, enlarged", true, 0xC0FF8040, {true, true}, 3, 2.6f, 2},
      {"white, opaque, shrunk", true, 0xFFFFFFFF, {false, false}, 3, 0.8f, 2},
  };
  for (Texture* into : {static_cast<Texture*>(nullptr), target.get()}) {
    ASSERT_TRUE(device->SetRenderTarget(into));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (into ? " into a target" : ""));
      Texture* drawn = c.textured ? texture.get() : nullptr;
      const float size = (c.textured ? 8.0f : 5.0f) * c.scale;
      std::vector<uint32_t> pictures[2];
      GLint programs[2] = {0, 0};
      for (int mixed = 0; mixed < 2; ++mixed) {
        device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
        const platform::SpriteQuad under = quadAt(0, 0, 64, 48, 0xFFFFFFFF);
        device->DrawSpriteQuads(background.get(), &under, 1, platform::DrawState{false, false});
        const platform::SpriteQuad quads[2] = {quadAt(c.x, 7, size, size, c.colour),
                                               quadAt(40, 30, size, size, c.colour ^ 0x00010101)};
        device->DrawSpriteQuads(drawn, quads, size_t(1 + mixed), c.state);
        glGetIntegerv(GL_CURRENT_PROGRAM, &programs[mixed]);
        pictures[mixed] = device->ReadPixels();
      }
      device->InvalidateState();
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
          for (int shift : {24, 16, 8, 0})
            ASSERT_NEAR(Channel(At(pictures[0], x, y), shift), Channel(At(pictures[1], x, y), shift),
                        c.tolerance)
                << x << "," << y;
      if (c.state.alphaTest && !c.state.blend)
        EXPECT_EQ(programs[0], programs[1]);
      else
        EXPECT_NE(programs[0], programs[1]);
      if (c.textured && c.scale == 1.0f) {
        // The draw did something: a transparent texel keeps the background where the alpha test
        // or blending says so.
        const bool keeps = c.state.blend || c.state.alphaTest;
        EXPECT_EQ(At(pictures[0], 5, 9) == background->PixelAt(5, 9), keeps);
      }
    }
  }
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
}

TEST_F(GlDeviceTest, LongRunsOfOneColourDrawTheSamePictureInTheSameOrder) {
  // A text's outline in one colour and then its letters in another: drawn run by run with the
  // cheaper programs, the picture must be the general program's, each run over the one before.
  // A quad whose corners differ in colour keeps the whole draw on the general program; it lies
  // apart, below row 40, so the two pictures are compared above it.
  auto texture = std::make_shared<Texture>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t alpha = x < 2 ? 0x00 : x < 5 ? 0x80 : 0xFF;
      texture->MutablePixels()[y * 8 + x] = alpha << 24 | uint32_t(x * 37 << 16 | y * 23 << 8 | (x ^ y) * 29);
    }
  texture->MarkAllDirty();
  auto quadAt = [](float x, float y, float size, uint32_t colour) {
    platform::SpriteQuad q;
    for (int i = 0; i < 4; ++i) {
      q.v[i].x = x + size * float(i & 1);
      q.v[i].y = y + size * float(i >> 1);
      q.v[i].u = float(i & 1);
      q.v[i].v = float(i >> 1);
      q.v[i].colour = colour;
    }
    return q;
  };
  struct Case {
    const char* name;
    float offset, size;
    int tolerance;  // per channel: the filter's rounding between texels
  } cases[] = {{"texels on pixels", 0.0f, 8.0f, 0}, {"between pixels, enlarged", 0.5f, 11.0f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<platform::SpriteQuad> quads;
    for (int i = 0; i < 8; ++i)
      quads.push_back(quadAt(c.offset + float(i * 3), 4 + c.offset, c.size, 0x99203040));
    for (int i = 0; i < 8; ++i)
      quads.push_back(quadAt(c.offset + 2 + float(i * 3), 6 + c.offset, c.size, 0xFFFFFFFF));
    for (int i = 0; i < 6; ++i)
      quads.push_back(quadAt(c.offset + 30 + float(i * 4), 20 + c.offset, c.size, 0xC0FF8040));
    std::vector<uint32_t> pictures[2];
    GLint programs[2] = {0, 0};
    for (int general = 0; general < 2; ++general) {
      std::vector<platform::SpriteQuad> drawn = quads;
      if (general) {
        platform::SpriteQuad apart = quadAt(2, 44, 3, 0xFFFFFFFF);
        apart.v[3].colour = 0xFF00FF00;
        drawn.push_back(apart);
      }
      device->Clear(platform::kClearTarget, 0xFF506070, 1.0f, 0);
      device->DrawSpriteQuads(texture.get(), drawn.data(), drawn.size(), platform::DrawState{true, true});
      glGetIntegerv(GL_CURRENT_PROGRAM, &programs[general]);
      pictures[general] = device->ReadPixels();
    }
    device->InvalidateState();
    EXPECT_NE(programs[0], programs[1]) << "the runs took the general program";
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x)
        for (int shift : {24, 16, 8, 0})
          ASSERT_NEAR(Channel(At(pictures[0], x, y), shift), Channel(At(pictures[1], x, y), shift),
                      c.tolerance)
              << x << "," << y;
  }
}

TEST_F(GlDeviceTest, AShrunkTextureShowsItsLatestPixelsWhateverWasDrawnBetween) {
  // A plain texture with a chain, drawn shrunk, then repainted: its smaller levels must
  // follow level 0, whether the change was first sent by a draw at its own size or by the
  // shrunk draw itself, and whichever way the shrunk draw comes.
  auto texture = std::make_shared<Texture>(16, 16, 5);
  auto paint = [&](uint32_t colour) {
    std::fill(texture->MutablePixels(), texture->MutablePixels() + 16 * 16, colour);
    texture->MarkAllDirty();
  };
  auto drawShrunk = [&](bool preTransformed) {
    device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
    if (preTransformed) {
      // The whole texture onto 4 x 4 pixels.
      platform::SpriteQuad quad;
      const float xs[4] = {8, 12, 8, 12}, ys[4] = {8, 8, 12, 12}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
      for (int i = 0; i < 4; ++i) {
        quad.v[i].x = xs[i];
        quad.v[i].y = ys[i];
        quad.v[i].u = us[i];
        quad.v[i].v = vs[i];
      }
      device->DrawPreTransformedQuad(texture.get(), quad, platform::DrawState{false, false}, 0);
    } else {
      batch->Begin(0);
      const Vector2 scale(0.25f, 0.25f), pos(8, 8);
      batch->SetTransform(platform::Transformation2D(nullptr, 0, &scale, nullptr, 0, &pos));
      batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
      batch->End();
    }
    return At(device->ReadPixels(), 10, 10);
  };
  auto drawOwnSize = [&] {
    device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
    batch->Begin(0);
    const Vector2 pos(30, 20);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, nullptr, nullptr, 0, &pos));
    batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    return At(device->ReadPixels(), 35, 25);
  };
  for (bool preTransformed : {false, true}) {
    for (bool ownSizeBetween : {false, true}) {
      SCOPED_TRACE(std::string(preTransformed ? "pre-transformed" : "sprite") +
                   (ownSizeBetween ? ", drawn at its own size between" : ""));
      paint(0xFFFFFFFF);
      EXPECT_EQ(drawShrunk(preTransformed), 0xFFFFFFFFu);
      for (uint32_t colour : {0xFF000000u, 0xFF808080u}) {
        paint(colour);
        if (ownSizeBetween) {
          EXPECT_EQ(drawOwnSize(), colour);
        }
        EXPECT_EQ(drawShrunk(preTransformed), colour);
      }
    }
  }
}

TEST_F(GlDeviceTest, ChainsMadeFromTheCpuCopyMatchTheDriversOwn) {
  // The same random picture twice: as a texture with a CPU copy, and drawn into a render
  // target with a chain, whose smaller levels only the driver can make. Shrunk by any
  // amount, both must give the same pixels.
  auto cpu = std::make_shared<Texture>(64, 32, 0);
  uint32_t seed = 12345;
  for (int i = 0; i < 64 * 32; ++i) {
    seed = seed * 1664525u + 1013904223u;
    cpu->MutablePixels()[i] = seed;
  }
  cpu->MarkAllDirty();
  auto target = std::make_shared<Texture>(64, 32, 0, platform::kUsageRenderTarget);
  ASSERT_GT(target->Levels(), 1);
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  batch->Begin(0);
  batch->Draw(cpu.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  batch->End();
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  for (float scale : {0.5f, 0.37f, 0.25f, 0.11f}) {
    std::vector<uint32_t> pictures[2];
    for (int i = 0; i < 2; ++i) {
      device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
      batch->Begin(0);
      const Vector2 shrink(scale, scale), pos(3, 2);
      batch->SetTransform(platform::Transformation2D(nullptr, 0, &shrink, nullptr, 0, &pos));
      batch->Draw(i == 0 ? cpu.get() : target.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
      batch->End();
      pictures[i] = device->ReadPixels();
    }
    int differ = 0;
    for (size_t p = 0; p < pictures[0].size(); ++p) differ += pictures[0][p] != pictures[1][p];
    EXPECT_EQ(differ, 0) << "at scale " << scale;
    EXPECT_NE(At(pictures[0], 4, 3), 0xFF0000FFu) << "drawn at scale " << scale;
  }
}

TEST_F(GlDeviceTest, ACopyWhoseChainIsMadeAtOnceDrawsAsOneGivenItsChainLater) {
  // A texture with a chain whose first draw shrinks it (or whose copy is made ahead for such a
  // draw) has its level 0 and its smaller levels sent together; one first drawn at its own size
  // gets its levels later. Both must draw the same pixels shrunk and at their own size, with
  // every level in the range the device reads, and follow a change of their pixels.
  auto random = [] { return NoiseTexture(4242u); };
  auto draw = [&](Texture* texture, float scale, GLint& maxLevel) {
    device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
    batch->Begin(0);
    const Vector2 shrink(scale, scale), pos(3, 2);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, &shrink, nullptr, 0, &pos));
    batch->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    glActiveTexture(GL_TEXTURE0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    return device->ReadPixels();
  };
  enum First { kShrunkDraw, kAhead };
  for (First first : {kShrunkDraw, kAhead}) {
    for (float scale : {0.65f, 0.55f}) {
      SCOPED_TRACE(testing::Message()
                   << (first == kAhead ? "made ahead" : "first drawn shrunk") << ", scale " << scale);
      auto later = random(), atOnce = random();
      GLint maxLevel = -1;
      draw(later.get(), 1.0f, maxLevel);
      EXPECT_EQ(maxLevel, 0);
      const auto expected = draw(later.get(), scale, maxLevel);
      EXPECT_EQ(maxLevel, later->Levels() - 1);
      if (first == kAhead) {
        ASSERT_TRUE(device->UploadAhead(atOnce.get(), 1.0f / scale));
      }
      EXPECT_EQ(draw(atOnce.get(), scale, maxLevel), expected);
      EXPECT_EQ(maxLevel, atOnce->Levels() - 1);
      EXPECT_EQ(draw(atOnce.get(), 1.0f, maxLevel), draw(later.get(), 1.0f, maxLevel));
      for (Texture* t : {later.get(), atOnce.get()}) {
        std::fill(t->MutablePixels(), t->MutablePixels() + 64 * 32, 0xFF336699u);
        t->MarkAllDirty();
      }
      const auto repainted = draw(atOnce.get(), scale, maxLevel);
      EXPECT_EQ(At(repainted, 10, 6), 0xFF336699u);
      EXPECT_EQ(repainted, draw(later.get(), scale, maxLevel));
      ASSERT_TRUE(device->Present());
    }
  }
}

TEST_F(GlDeviceTest, APartOfAPictureChangedIsSentWithItsPartOfEachLevelAndDrawsAsTheWholeSentAgain) {
  // Two textures of one random picture with chains, both held whole with their levels. The
  // same pixels change in both; `part` says which rectangle changed, `whole` that all did.
  // Each level `part` holds afterwards is the one `whole` holds inside the rectangle's share of
  // that level and what it held before outside it: a pixel changed outside the rectangle
  // without a word never reaches the device. Both draw the same pictures at every scale.
  auto levelsOf = [&](Texture* texture) {
    // Drawn alone, the texture is the one bound when the draws are done.
    DrawScaled(texture, 0.5f);
    GLint name = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    std::vector<std::vector<uint32_t>> levels;
    int32_t w = texture->Width(), h = texture->Height();
    for (int32_t level = 0; level < texture->Levels(); ++level) {
      levels.emplace_back(size_t(w) * size_t(h));
      glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, levels.back().data());
      w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    return levels;
  };
  const struct {
    const char* where;
    platform::Rect area;
  } changes[] = {
      {"the top-left corner", {0, 0, 5, 3}},
      {"the right edge", {60, 10, 64, 19}},
      {"the bottom-right corner", {57, 27, 64, 32}},
      {"one pixel inside", {31, 12, 32, 13}},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.where);
    auto part = NoiseTexture(777u), whole = NoiseTexture(777u);
    for (Texture* t : {part.get(), whole.get()}) {
      DrawScaled(t, 1.0f);
      DrawScaled(t, 0.5f);
    }
    ASSERT_TRUE(device->Present());
    const auto before = levelsOf(part.get());
    const platform::Rect& a = change.area;
    for (Texture* t : {part.get(), whole.get()})
      for (int32_t y = a.top; y < a.bottom; ++y)
        for (int32_t x = a.left; x < a.right; ++x) t->MutablePixels()[y * 64 + x] ^= 0x00FFFFFFu;
    part->MarkDirty(a);
    whole->MarkAllDirty();
    // Changed without a word: the upload of the rectangle alone leaves it out.
    const int32_t strayX = a.left >= 32 ? 2 : 62, strayY = a.top >= 16 ? 1 : 30;
    part->MutablePixels()[strayY * 64 + strayX] ^= 0x00FFFFFFu;
    const auto after = levelsOf(part.get()), expected = levelsOf(whole.get());
    int32_t w = 64, h = 32;
    for (size_t level = 0; level < after.size(); ++level) {
      const platform::Rect r = level == 0 ? a : platform::ShrunkArea(a, int32_t(level), w, h);
      int wrong = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const size_t i = size_t(y) * size_t(w) + size_t(x);
          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          // Where the rectangle's share of a small level holds the stray pixel's too, the
          // level is made with it.
          if (inside && x == std::min(strayX >> level, w - 1) && y == std::min(strayY >> level, h - 1))
            continue;
          wrong += after[level][i] != (inside ? expected : before)[level][i];
        }
      EXPECT_EQ(wrong, 0) << "level " << level;
      w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    EXPECT_NE(after[0], before[0]) << "the rectangle was sent";
    part->MutablePixels()[strayY * 64 + strayX] ^= 0x00FFFFFFu;
    for (float scale : {1.0f, 0.5f, 0.37f, 0.2f})
      EXPECT_EQ(DrawScaled(part.get(), scale), DrawScaled(whole.get(), scale)) << "at scale " << scale;
    ASSERT_TRUE(device->Present());
  }
}

TEST_F(GlDeviceTest, ATextureDrawnOnlyAtHalfOrLessHoldsNoLevelZeroOnTheDeviceAndDrawsTheSame) {
  // Two textures of one random picture with chains. `whole` is first drawn at its own size:
  // the device holds its level 0 and, from its first shrunk draw on, its chain. `halved` is
  // drawn at half its size or less, where no filter reads level 0: the device holds level 1
  // and smaller alone, a quarter of the memory. Both must draw the same pixels at every such
  // size, by the sprite batch, a pre-transformed quad and a sprite effect's pass; a draw that
  // reads level 0 gives `halved` its level 0 back.
  platform::EffectDescription description;
  platform::EffectTechniqueDesc technique;
  technique.name = "T";
  platform::EffectPassDesc pass;
  pass.name = "P";
  pass.layout = platform::EffectLayout::Sprite;
  pass.fragment = "void main() { o_Color = texture(g_Textur_SRC, v_Tex0) * v_Color; }";
  technique.passes.push_back(pass);
  description.techniques.push_back(technique);
  std::string error;
  ASSERT_TRUE(platform::PrepareEffectDescription(description, &error)) << error;
  std::unique_ptr<platform::Effect> effect = device->CreateEffect(description, &error);
  ASSERT_NE(effect, nullptr) << error;
  const platform::EffectHandle source = effect->GetParameterByName(platform::kEffectSourceTexture);

  auto random = [] { return NoiseTexture(777u); };
  auto whole = random(), halved = random();
  // The width of level 0 and the last level of the texture on unit 0 just drawn.
  auto held = [](GLint& width, GLint& maxLevel) {
    glActiveTexture(GL_TEXTURE0);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  };
  enum Way { kBatch, kQuad, kEffect };
  // Draws the texture at the scale at (3, 2); the level-0 width and last level held after it.
  auto draw = [&](Texture* texture, float scale, Way way, GLint& width, GLint& maxLevel) {
    device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
    if (way == kBatch) {
      batch->Begin(0);
      const Vector2 shrink(scale, scale), pos(3, 2);
      batch->SetTransform(platform::Transformation2D(nullptr, 0, &shrink, nullptr, 0, &pos));
      batch->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
      batch->End();
    } else {
      platform::SpriteQuad quad;
      for (int i = 0; i < 4; ++i) {
        quad.v[i].x = 3.0f + (i & 1) * 64.0f * scale;
        quad.v[i].y = 2.0f + (i >> 1) * 32.0f * scale;
        quad.v[i].z = quad.v[i].rhw = 1.0f;
        quad.v[i].colour = 0xFFFFFFFF;
        quad.v[i].u = float(i & 1);
        quad.v[i].v = float(i >> 1);
      }
      uint32_t passes = 0;
      if (way == kEffect) {
        EXPECT_TRUE(effect->Begin(&passes));
        EXPECT_TRUE(effect->BeginPass(0));
        effect->SetTexture(source, texture);
        effect->CommitChanges();
      }
      device->DrawPreTransformedQuad(texture, quad, platform::DrawState{false, false}, 0);
      if (way == kEffect) {
        effect->EndPass();
        effect->End();
      }
    }
    held(width, maxLevel);
    return device->ReadPixels();
  };
  auto differ = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t p = 0; p < a.size(); ++p) n += a[p] != b[p];
    return n;
  };

  GLint width = 0, maxLevel = -1;
  draw(whole.get(), 1.0f, kBatch, width, maxLevel);
  // Drawn at its own size only: level 0 alone, no room kept for a chain no draw has read.
  EXPECT_EQ(width, 64);
  EXPECT_EQ(maxLevel, 0);
  for (Way way : {kBatch, kQuad, kEffect}) {
    for (float scale : {0.5f, 0.37f, 0.25f, 0.11f}) {
      SCOPED_TRACE(testing::Message() << "way " << way << ", scale " << scale);
      const auto expected = draw(whole.get(), scale, way, width, maxLevel);
      EXPECT_EQ(width, 64);
      EXPECT_EQ(maxLevel, whole->Levels() - 1);
      const auto drawn = draw(halved.get(), scale, way, width, maxLevel);
      EXPECT_EQ(width, 32);
      EXPECT_EQ(maxLevel, halved->Levels() - 2);
      // At half size on whole pixels the level held first lies 1:1 on them: its nearest texel
      // is the chain's picture.
      if (way == kBatch && scale == 0.5f) {
        EXPECT_EQ(MinFilterInUse(), GL_NEAREST);
      }
      EXPECT_EQ(differ(drawn, expected), 0);
      EXPECT_NE(At(drawn, 4, 3), 0xFF0000FFu);
    }
  }
  // A change of the CPU copy reaches the halved copy's levels.
  std::fill(halved->MutablePixels(), halved->MutablePixels() + 64 * 32, 0xFF336699u);
  halved->MarkAllDirty();
  auto plain = draw(halved.get(), 0.25f, kEffect, width, maxLevel);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(At(plain, 8, 5), 0xFF336699u);
  // Read at level 0 (shrunk a little, or at its own size), it holds level 0 again.
  std::copy(whole->Pixels(), whole->Pixels() + 64 * 32, halved->MutablePixels());
  halved->MarkAllDirty();
  for (float scale : {0.6f, 1.0f}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const auto expected = draw(whole.get(), scale, kBatch, width, maxLevel);
    const auto drawn = draw(halved.get(), scale, kBatch, width, maxLevel);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(differ(drawn, expected), 0);
  }
}

TEST_F(GlDeviceTest, CoarseShrinkingReadsTheLevelZeroHeldInsteadOfMakingAChain) {
  // Columns 3 and 4 of every eight white, the rest black. Shrunk to an eighth on whole pixels,
  // each pixel centre falls between texels 3 and 4 of its eight: level 0 reads white there,
  // the chain's level 3 a quarter of white.
  auto columns = [] {
    auto t = std::make_shared<Texture>(64, 64, 0);
    for (int i = 0; i < 64 * 64; ++i)
      t->MutablePixels()[i] = i % 8 == 3 || i % 8 == 4 ? 0xFFFFFFFFu : 0xFF000000u;
    t->MarkAllDirty();
    return t;
  };
  auto target = std::make_shared<Texture>(8, 8, 1, platform::kUsageRenderTarget);
  // The texture over the whole 64 x 64 drawing area of the target: the red of a pixel, and the
  // last level the device holds of the texture.
  auto shrunk = [&](Texture* t, bool coarse, GLint& maxLevel) {
    EXPECT_TRUE(device->SetRenderTarget(target.get()));
    device->SetDrawingArea(64, 64);
    device->SetCoarseShrinking(coarse);
    batch->Begin(0);
    const Vector2 one(1.0f, 1.0f), corner(0.0f, 0.0f);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, &one, nullptr, 0, &corner));
    batch->Draw(t, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    device->SetCoarseShrinking(false);
    glActiveTexture(GL_TEXTURE0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    std::vector<uint32_t> pixels(64);
    glReadPixels(0, 0, 8, 8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    device->SetRenderTarget(nullptr);
    return Channel(pixels[2 * 8 + 2], 16);
  };
  GLint maxLevel = -1;
  // Held at level 0 (drawn at its own size first): read there, no chain made.
  auto held = columns();
  DrawScaled(held.get(), 1.0f);
  EXPECT_EQ(shrunk(held.get(), true, maxLevel), 255);
  EXPECT_EQ(maxLevel, 0);
  // Drawn shrunk without it, the chain is made; once up to date, a coarse draw reads it too.
  EXPECT_LT(shrunk(held.get(), false, maxLevel), 128);
  EXPECT_EQ(maxLevel, held->Levels() - 1);
  EXPECT_LT(shrunk(held.get(), true, maxLevel), 128);
  // Written again, its chain is out of date: a coarse draw reads the new level 0 instead of
  // making the chain again.
  const auto again = columns();
  std::copy(again->Pixels(), again->Pixels() + 64 * 64, held->MutablePixels());
  held->MarkAllDirty();
  EXPECT_EQ(shrunk(held.get(), true, maxLevel), 255);
  // A picture the device does not hold yet is drawn as without the setting: through its chain.
  auto fresh = columns();
  EXPECT_LT(shrunk(fresh.get(), true, maxLevel), 128);
}

TEST_F(GlDeviceTest, ADrawingAreaStretchesOverASmallerTarget) {
  // The back buffer's 64 x 48 pixels drawn into a quarter-size target.
  auto target = std::make_shared<Texture>(16, 12, 1, platform::kUsageRenderTarget);
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  device->SetDrawingArea(64, 48);
  EXPECT_EQ(device->AreaWidth(), 64);
  device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
  auto red = std::make_shared<Texture>(1, 1);
  red->MutablePixels()[0] = 0xFFFF0000;
  // One-texel squares with a mip chain: drawn at their own size in the area they shrink to
  // a quarter on the target, so the chain's grey is read, not level 0's squares.
  auto squares = std::make_shared<Texture>(16, 16, 5);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) squares->MutablePixels()[y * 16 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  squares->MarkAllDirty();
  batch->Begin(0);
  const Vector2 eight(8, 8), at(40, 20);
  batch->SetTransform(platform::Transformation2D(nullptr, 0, &eight, nullptr, 0, &at));
  batch->Draw(red.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  // Half a texel off, so level 0 alone would give pure black or white.
  const Vector2 one(1, 1), offset(0.5f, 16.5f);
  batch->SetTransform(platform::Transformation2D(nullptr, 0, &one, nullptr, 0, &offset));
  batch->Draw(squares.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  batch->End();
  // A pre-transformed quad's pixel centres scale with the area too: its two pixels (area
  // 48 .. 51 wide, row 40 .. 43) land on target pixel 12, row 10.
  platform::SpriteQuad quad;
  const float xs[4] = {48, 51, 48, 51}, ys[4] = {40, 40, 43, 43};
  for (int i = 0; i < 4; ++i) {
    quad.v[i].x = xs[i];
    quad.v[i].y = ys[i];
    quad.v[i].colour = 0xFF00FF00;
  }
  device->DrawPreTransformedQuad(nullptr, quad, platform::DrawState{false, false}, 0);
  const auto pixels = device->ReadPixels();
  ASSERT_EQ(pixels.size(), 16u * 12u);
  // The red square: area 40 .. 48 by 20 .. 28, target 10 .. 12 by 5 .. 7.
  for (int y = 4; y <= 7; ++y)
    for (int x = 9; x <= 12; ++x)
      EXPECT_EQ(At(pixels, x, y, 16), x >= 10 && x < 12 && y >= 5 && y < 7 ? 0xFFFF0000u : 0xFF0000FFu)
          << x << ", " << y;
  EXPECT_NEAR(Channel(At(pixels, 2, 6, 16), 8), 128, 12) << "the squares shrunk to grey";
  EXPECT_EQ(At(pixels, 12, 10, 16), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 13, 10, 16), 0xFF0000FFu);
  // A new target brings the target's own size back.
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  EXPECT_EQ(device->AreaWidth(), 64);
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  EXPECT_EQ(device->AreaWidth(), 16);
  EXPECT_EQ(device->AreaHeight(), 12);
}

TEST_F(GlDeviceTest, PreTransformedQuadsPutPixelCentresOnIntegerPositions) {
  auto texture = std::make_shared<Texture>(2, 1);
  texture->MutablePixels()[0] = 0xFF000000;
  texture->MutablePixels()[1] = 0xFFFFFFFF;
  device->Clear(platform::kClearTarget, 0xFF0000FF, 1.0f, 0);
  platform::SpriteQuad quad;
  const float xs[4] = {0, 2, 0, 2}, ys[4] = {0, 0, 1, 1}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    quad.v[i].x = xs[i];
    quad.v[i].y = ys[i];
    quad.v[i].u = us[i];
    quad.v[i].v = vs[i];
  }
  device->DrawPreTransformedQuad(texture.get(), quad, platform::DrawState{false, false}, 0);
  auto pixels = device->ReadPixels();
  // Pixel 0 samples u = 0 and pixel 1 samples u = 0.5, the edge between the two texels.
  EXPECT_EQ(At(pixels, 0, 0), 0xFF000000u);
  EXPECT_NEAR(Channel(At(pixels, 1, 0), 0), 128, 1);
  EXPECT_EQ(At(pixels, 2, 0), 0xFF0000FFu);
  EXPECT_EQ(At(pixels, 0, 1), 0xFF0000FFu);
}

TEST_F(GlDeviceTest, RenderTargetsKeepTopRowsOnTopAndResetKeepsTextures) {
  auto texture = Pattern(8, 8);
  auto target = std::make_shared<Texture>(16, 16, 1, platform::kUsageRenderTarget);
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  EXPECT_EQ(device->TargetWidth(), 16);
  device->Clear(platform::kClearTarget, 0xFF00FF00, 1.0f, 0);
  batch->Begin(0);
  batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  batch->End();
  auto inTarget = device->ReadPixels();
  EXPECT_EQ(At(inTarget, 0, 0, 16), texture->PixelAt(0, 0));
  EXPECT_EQ(At(inTarget, 15, 15, 16), 0xFF00FF00u);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  EXPECT_FALSE(device->SetRenderTarget(texture.get()));  // not a render target

  ASSERT_TRUE(device->Reset(32, 24));
  EXPECT_EQ(device->BackBufferWidth(), 32);
  device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0);
  batch->Begin(0);
  Vector2 at(1, 1);
  batch->Draw(target.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
  batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
  batch->End();
  auto pixels = device->ReadPixels();
  ASSERT_EQ(pixels.size(), 32u * 24u);
  EXPECT_EQ(At(pixels, 1, 1, 32), texture->PixelAt(0, 0));
  EXPECT_EQ(At(pixels, 8, 8, 32), texture->PixelAt(7, 7));
  EXPECT_EQ(At(pixels, 12, 12, 32), 0xFF00FF00u);  // the target's cleared part
  EXPECT_TRUE(device->Present());
}

TEST_F(GlDeviceTest, ARenderTargetStartsClearWithoutACpuCopy) {
  auto target = std::make_shared<Texture>(16, 16, 1, platform::kUsageRenderTarget);
  // Drawn opaque before anything was drawn into it: every channel of every texel is 0.
  device->Clear(platform::kClearTarget, 0xFF2040C0, 1.0f, 0);
  batch->Begin(0);
  batch->Draw(target.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  batch->End();
  auto pixels = device->ReadPixels();
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x)
      ASSERT_EQ(At(pixels, x, y), x < 16 && y < 16 ? 0u : 0xFF2040C0u) << x << ", " << y;
  EXPECT_FALSE(target->HasCpuCopy()) << "the device never needs one";
  // And as a target it reads back clear until drawn into.
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  for (uint32_t p : device->ReadPixels()) ASSERT_EQ(p, 0u);
  EXPECT_FALSE(target->HasCpuCopy());
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
}

TEST_F(GlDeviceTest, AReleasedPictureDrawsClearUntilFilledOrReadAgain) {
  auto texture = Pattern(8, 8);
  const std::vector<uint32_t> kept(texture->Pixels(), texture->Pixels() + 64);
  auto draw = [&] {
    device->Clear(platform::kClearTarget, 0xFF2040C0, 1.0f, 0);
    batch->Begin(SpriteBatch::kAlphaBlend);
    Vector2 at(3, 2);
    batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    batch->End();
    return device->ReadPixels();
  };
  draw();
  ASSERT_NE(texture->Gpu(), nullptr);
  ASSERT_TRUE(texture->ReleasePixels());
  EXPECT_EQ(texture->Gpu(), nullptr) << "the device copy goes with the CPU copy";
  // Drawn while released it shows nothing: the background stays.
  for (uint32_t p : draw()) ASSERT_EQ(p, 0xFF2040C0u);
  EXPECT_FALSE(texture->HasCpuCopy()) << "drawing does not bring the memory back";
  std::copy(kept.begin(), kept.end(), texture->MutablePixels());
  texture->MarkAllDirty();
  auto pixels = draw();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(pixels, 3 + x, 2 + y), kept[size_t(y * 8 + x)]) << x << "," << y;

  // With a way to read it again, the device reads it before drawing it; the copy read for
  // the upload goes once the device holds it, and is read again when asked for.
  int reads = 0;
  texture->SetRefill([&](uint32_t* p) {
    ++reads;
    std::copy(kept.begin(), kept.end(), p);
    return true;
  });
  ASSERT_TRUE(texture->ReleasePixels());
  pixels = draw();
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(texture->CpuCopyDropped());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(pixels, 3 + x, 2 + y), kept[size_t(y * 8 + x)]) << x << "," << y;
  EXPECT_EQ(std::vector<uint32_t>(texture->Pixels(), texture->Pixels() + 64), kept);
  EXPECT_EQ(reads, 2);
}

namespace {

// A 64x32 picture holding `picture` (with `levels` as a texture's count of levels); given
// `reads`, it can read its pixels again from `picture`, counting each read there.
std::shared_ptr<Texture> RefillablePicture(const std::vector<uint32_t>& picture, int32_t levels, int* reads) {
  auto t = std::make_shared<Texture>(64, 32, levels);
  std::copy(picture.begin(), picture.end(), t->MutablePixels());
  t->MarkAllDirty();
  if (reads)
    t->SetRefill([&picture, reads](uint32_t* p) {
      ++*reads;
      std::copy(picture.begin(), picture.end(), p);
      return true;
    });
  return t;
}

}  // namespace

TEST_F(GlDeviceTest, APictureThatCanBeReadAgainGivesItsCopyBackAfterAFrameAndDrawsTheSame) {
  // One random picture with a chain three times: `kept` has no way to be read again; the
  // others do, and count their reads. `dropped` is first drawn at its own size, `shrunk` at
  // a quarter (the device then holds no level 0 of it).
  std::vector<uint32_t> picture(64 * 32);
  uint32_t seed = 777;
  for (uint32_t& p : picture) p = seed = seed * 1664525u + 1013904223u;
  auto make = [&](int* reads) { return RefillablePicture(picture, 0, reads); };
  int droppedReads = 0, shrunkReads = 0;
  auto kept = make(nullptr), dropped = make(&droppedReads), shrunk = make(&shrunkReads);
  DrawScaled(dropped.get(), 1.0f);
  DrawScaled(shrunk.get(), 0.25f);
  EXPECT_TRUE(dropped->HasCpuCopy()) << "kept until the frame is over";
  ASSERT_TRUE(device->Present());
  for (Texture* t : {dropped.get(), shrunk.get()}) {
    EXPECT_TRUE(t->CpuCopyDropped());
    EXPECT_FALSE(t->HasCpuCopy());
  }
  DrawScaled(kept.get(), 1.0f);
  ASSERT_TRUE(device->Present());
  EXPECT_TRUE(kept->HasCpuCopy()) << "nothing to read it again from";

  struct Step {
    Texture* texture;
    float scale;
    int droppedReads, shrunkReads;  // after the step
  };
  const Step steps[] = {
      // What the device holds is drawn without reading anything.
      {dropped.get(), 1.0f, 0, 0},
      {shrunk.get(), 0.25f, 0, 0},
      // Levels not made yet are made from the picture read again, as from the copy.
      {dropped.get(), 0.37f, 1, 0},
      // Level 0 the device left out is sent from the picture read again.
      {shrunk.get(), 1.0f, 1, 1},
  };
  for (const Step& s : steps) {
    const auto want = DrawScaled(kept.get(), s.scale);
    const auto got = DrawScaled(s.texture, s.scale);
    int differ = 0;
    for (size_t p = 0; p < want.size(); ++p) differ += want[p] != got[p];
    EXPECT_EQ(differ, 0) << "at scale " << s.scale;
    EXPECT_EQ(droppedReads, s.droppedReads) << "at scale " << s.scale;
    EXPECT_EQ(shrunkReads, s.shrunkReads) << "at scale " << s.scale;
  }

  // A device made anew holds nothing: it reads the pictures whose copies went.
  ASSERT_TRUE(device->Present());
  auto fresh = make(&droppedReads);
  DrawScaled(fresh.get(), 1.0f);
  ASSERT_TRUE(device->Present());
  ASSERT_TRUE(fresh->CpuCopyDropped());
  batch.reset();
  device.reset();
  std::string error;
  device = GraphicsDevice::CreateOpenGL(*window, 64, 48, &error);
  ASSERT_NE(device, nullptr) << error;
  batch = std::make_unique<SpriteBatch>(*device);
  const auto want = DrawScaled(kept.get(), 1.0f);
  EXPECT_EQ(DrawScaled(fresh.get(), 1.0f), want);
  EXPECT_EQ(droppedReads, 2);
}

TEST_F(GlDeviceTest, ACopySentToTheDeviceGoesWithItsDrawUnlessTheFrameMayStillMakeLevelsFromIt) {
  // One random picture four ways: `kept` has nothing to read it again from; `plain` (no
  // smaller levels) and `chained` (with a chain) would be read again from a file that counts
  // its reads; `packed` keeps its pixels packed, as a background layer's tile does.
  std::vector<uint32_t> picture(64 * 32);
  uint32_t seed = 31337;
  for (uint32_t& p : picture) p = seed = seed * 1664525u + 1013904223u;
  auto make = [&](int32_t levels, int* reads) { return RefillablePicture(picture, levels, reads); };
  int plainReads = 0, chainedReads = 0;
  auto kept = make(0, nullptr), plain = make(1, &plainReads), chained = make(0, &chainedReads);
  auto packed = make(0, nullptr);
  packed->LetDeviceKeep();
  packed->SetPackPending();
  ASSERT_TRUE(packed->AdoptPacked(packed->PackHeldPixels(), packed->ChangeCount()));
  std::vector<uint32_t> ownSize = DrawScaled(kept.get(), 1.0f), shrunk = DrawScaled(kept.get(), 0.37f);
  ASSERT_TRUE(device->Present());

  // The draws of one frame, in order: what each holds in memory after its draw, and the
  // reads of the files so far.
  struct Step {
    Texture* texture;
    float scale;
    bool holds;
    int plainReads, chainedReads;
  };
  const Step steps[] = {
      // Nothing else is made from the copy: it goes with the draw, and a second draw in the
      // frame needs nothing of it.
      {plain.get(), 1.0f, false, 0, 0},
      {plain.get(), 1.0f, false, 0, 0},
      // Drawn at its size, a later draw in the frame may still shrink it: kept for its levels.
      {chained.get(), 1.0f, true, 0, 0},
      // Its levels are made from the copy held, which then goes.
      {chained.get(), 0.37f, false, 0, 0},
      {chained.get(), 1.0f, false, 0, 0},
      // The same for the pixels unpacked for an upload.
      {packed.get(), 1.0f, true, 0, 0},
      {packed.get(), 0.37f, false, 0, 0},
      {packed.get(), 1.0f, false, 0, 0},
  };
  for (const Step& s : steps) {
    const std::string at = "at scale " + std::to_string(s.scale) + " of " +
                           (s.texture == plain.get()     ? "plain"
                            : s.texture == chained.get() ? "chained"
                                                         : "packed");
    EXPECT_EQ(DrawScaled(s.texture, s.scale), s.scale == 1.0f ? ownSize : shrunk) << at;
    EXPECT_EQ(s.texture->HasCpuCopy() || s.texture->HoldsUnpacked(), s.holds) << at;
    EXPECT_EQ(plainReads, s.plainReads) << at;
    EXPECT_EQ(chainedReads, s.chainedReads) << at;
  }
  EXPECT_TRUE(plain->CpuCopyDropped());
  EXPECT_TRUE(chained->CpuCopyDropped());
  EXPECT_TRUE(packed->IsPacked());
  ASSERT_TRUE(device->Present());

  // Made again when asked for, the same pixels.
  for (Texture* t : {plain.get(), chained.get(), packed.get()}) {
    const uint32_t* pixels = t->Pixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + picture.size()), picture);
  }
  EXPECT_EQ(plainReads, 1);
  EXPECT_EQ(chainedReads, 1);
}

TEST_F(GlDeviceTest, APictureTheDeviceKeepsGivesItsPagesBackAndIsReadBackFromTheDevice) {
  // A world tile's way: the picture lies in pages of its caller's, has a chain, and nothing
  // can read it again but the device. `kept` is the same picture held as usual.
  constexpr int kW = 256, kH = 64;
  const size_t bytes = size_t(kW) * kH * sizeof(uint32_t);
  platform::ZeroPages pages(bytes);
  auto* memory = static_cast<uint32_t*>(pages.Data());
  uint32_t seed = 4242;
  for (size_t i = 0; i < size_t(kW) * kH; ++i) memory[i] = seed = seed * 1664525u + 1013904223u;
  std::vector<uint32_t> picture(memory, memory + size_t(kW) * kH);
  Texture tile(kW, kH, 0, platform::kUsageAutoGenMipmap, memory);
  tile.LetDeviceKeep(&pages, 0);
  Texture kept(kW, kH, 0);
  kept.Assign(picture.data());
  auto same = [&](float scale) {
    const auto want = DrawScaled(&kept, scale);
    EXPECT_EQ(DrawScaled(&tile, scale), want) << "at scale " << scale;
  };

  same(1.0f);
  EXPECT_TRUE(tile.CpuCopyDropped()) << "as soon as the device holds it";
  EXPECT_FALSE(tile.HasCpuCopy());
  if (test_support::PagesCanBeTold()) {
    EXPECT_EQ(test_support::TouchedBytes(memory, bytes), 0u);
  }
  // Drawn again, and shrunk: the levels are made from level 0 read back for them alone.
  same(1.0f);
  same(0.3f);
  ASSERT_TRUE(device->Present());
  EXPECT_TRUE(tile.CpuCopyDropped());

  // A reader gets the picture back from the device, in the caller's pages.
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), tile.Pixels()));
  EXPECT_EQ(tile.HeldPixels(), memory);
  // A write (a crater) reads it back first; once the device holds the change it goes again.
  int32_t pitch = 0;
  const platform::Rect row{10, 5, 20, 6};
  ASSERT_TRUE(tile.CpuCopyDropped() || tile.HasCpuCopy());
  std::fill_n(tile.Lock(&row, pitch), 10, 0u);
  tile.Unlock();
  std::fill_n(picture.begin() + 5 * kW + 10, 10, 0u);
  kept.Assign(picture.data());
  same(1.0f);
  ASSERT_TRUE(device->Present());
  EXPECT_TRUE(tile.CpuCopyDropped());
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), tile.Pixels()));

  // A device that goes reads back what it alone held.
  same(1.0f);
  ASSERT_TRUE(device->Present());
  ASSERT_TRUE(tile.CpuCopyDropped());
  batch.reset();
  device.reset();
  EXPECT_FALSE(tile.CpuCopyDropped());
  EXPECT_EQ(tile.HeldPixels(), memory);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), memory));
}

TEST_F(GlDeviceTest, ACopyUndrawnForAWhileLeavesTheDeviceAndIsMadeAgainTheSame) {
  // `held` keeps its pixels in memory (as a world tile does), `packed` keeps them packed (as
  // a background layer's tile does), `reread` gave its copy back and would be read again
  // from its file, `target` lives on the device alone, `busy` is drawn every frame.
  std::vector<uint32_t> picture(64 * 32);
  uint32_t seed = 4242;
  for (uint32_t& p : picture) p = seed = seed * 1664525u + 1013904223u;
  auto make = [&] {
    auto t = std::make_shared<Texture>(64, 32, 0);
    std::copy(picture.begin(), picture.end(), t->MutablePixels());
    t->MarkAllDirty();
    return t;
  };
  auto held = make(), reread = make(), busy = make(), packed = make();
  packed->LetDeviceKeep();
  packed->SetPackPending();
  ASSERT_TRUE(packed->AdoptPacked(packed->PackHeldPixels(), packed->ChangeCount()));
  reread->SetRefill([&](uint32_t* p) {
    std::copy(picture.begin(), picture.end(), p);
    return true;
  });
  auto target = std::make_shared<Texture>(16, 16, 1, platform::kUsageRenderTarget);
  // At its own size and shrunk, so that its copy holds the smaller levels too.
  const auto ownSize = DrawScaled(held.get(), 1.0f), shrunk = DrawScaled(held.get(), 0.37f);
  DrawScaled(reread.get(), 1.0f);
  EXPECT_EQ(DrawScaled(packed.get(), 1.0f), ownSize);
  EXPECT_EQ(DrawScaled(packed.get(), 0.37f), shrunk);
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  device->Clear(platform::kClearTarget, 0xFF00FF00, 1.0f, 0);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  ASSERT_TRUE(device->Present());
  ASSERT_TRUE(reread->CpuCopyDropped());

  for (int frame = 0; frame < 60; ++frame) {
    DrawScaled(busy.get(), 1.0f);
    ASSERT_TRUE(device->Present());
  }
  EXPECT_NE(held->Gpu(), nullptr) << "a second without a draw is no while";
  EXPECT_NE(packed->Gpu(), nullptr);
  for (int frame = 0; frame < 200; ++frame) {
    DrawScaled(busy.get(), 1.0f);
    ASSERT_TRUE(device->Present());
  }
  EXPECT_EQ(held->Gpu(), nullptr);
  EXPECT_EQ(packed->Gpu(), nullptr) << "its packed copy makes it again";
  EXPECT_NE(busy->Gpu(), nullptr);
  EXPECT_NE(reread->Gpu(), nullptr) << "its device copy is the only one in memory";
  EXPECT_NE(target->Gpu(), nullptr) << "its pixels live on the device alone";
  ASSERT_TRUE(held->HasCpuCopy());

  EXPECT_EQ(DrawScaled(held.get(), 0.37f), shrunk);
  EXPECT_EQ(DrawScaled(held.get(), 1.0f), ownSize);
  ASSERT_TRUE(packed->IsPacked());
  EXPECT_EQ(DrawScaled(packed.get(), 0.37f), shrunk);
  EXPECT_EQ(DrawScaled(packed.get(), 1.0f), ownSize);
  EXPECT_TRUE(packed->IsPacked()) << "unpacked for the upload alone";
  // A picture read again from its file keeps its device copy far longer, but not for ever.
  for (int frame = 0; frame < 1600; ++frame) {
    DrawScaled(busy.get(), 1.0f);
    ASSERT_TRUE(device->Present());
  }
  EXPECT_EQ(reread->Gpu(), nullptr) << "half a minute and more without a draw";
  EXPECT_NE(target->Gpu(), nullptr);
  EXPECT_EQ(DrawScaled(reread.get(), 0.37f), shrunk) << "read again, levels and all";
  EXPECT_EQ(DrawScaled(reread.get(), 1.0f), ownSize);
  // The target still holds what was drawn into it.
  EXPECT_EQ(Channel(DrawScaled(target.get(), 1.0f)[size_t(5) * 64 + 6], 8), 0xFF);
}

TEST_F(GlDeviceTest, CopiesMadeAgainFromMemoryAreHeldToTheFramesBudgetLeastRecentlyUsedFirst) {
  // Five pictures kept in memory (as the main game layer's tiles are) and one packed (as a
  // background layer's), each a 64x32 level 0 on the device when drawn at its own size; a
  // picture read again from its file and a render target are no part of the budget.
  constexpr size_t kCopy = 64 * 32 * sizeof(uint32_t);
  std::vector<std::shared_ptr<Texture>> held;
  for (uint32_t seed : {11u, 22u, 33u, 44u, 55u}) held.push_back(NoiseTexture(seed));
  Texture* a = held[0].get();
  Texture* b = held[1].get();
  Texture* c = held[2].get();
  Texture* d = held[3].get();
  Texture* e = held[4].get();
  auto packed = NoiseTexture(66);
  packed->LetDeviceKeep();
  packed->SetPackPending();
  ASSERT_TRUE(packed->AdoptPacked(packed->PackHeldPixels(), packed->ChangeCount()));
  auto reread = NoiseTexture(77);
  reread->SetRefill([](uint32_t*) { return false; });
  auto target = std::make_shared<Texture>(16, 16, 1, platform::kUsageRenderTarget);
  std::map<const Texture*, std::vector<uint32_t>> first;
  auto frame = [&](std::vector<Texture*> drawn, size_t budget) {
    for (Texture* t : drawn) {
      const auto pixels = DrawScaled(t, 1.0f);
      if (!first.count(t)) first[t] = pixels;
      EXPECT_EQ(pixels, first[t]) << "drawn again from a copy made again";
    }
    device->SetCopyBudget(budget);
    ASSERT_TRUE(device->Present());
  };
  auto onDevice = [](std::vector<Texture*> textures) {
    std::vector<bool> on;
    for (Texture* t : textures) on.push_back(t->Gpu() != nullptr);
    return on;
  };
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  device->Clear(platform::kClearTarget, 0xFF00FF00, 1.0f, 0);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  frame({a, reread.get()}, 3 * kCopy);
  frame({b}, 3 * kCopy);
  frame({c}, 3 * kCopy);
  EXPECT_EQ(onDevice({a, b, c}), (std::vector<bool>{true, true, true})) << "within the budget";
  frame({packed.get()}, 3 * kCopy);
  EXPECT_EQ(onDevice({a, b, c, packed.get()}), (std::vector<bool>{false, true, true, true}));
  frame({d}, 3 * kCopy);
  EXPECT_EQ(onDevice({a, b, c, packed.get(), d}), (std::vector<bool>{false, false, true, true, true}));
  EXPECT_TRUE(packed->IsPacked());
  EXPECT_NE(reread->Gpu(), nullptr) << "its device copy is the only one in memory";
  EXPECT_NE(target->Gpu(), nullptr) << "its pixels live on the device alone";

  // Below the budget a copy stays however long it goes undrawn.
  for (int i = 0; i < 300; ++i) frame({d}, 3 * kCopy);
  EXPECT_EQ(onDevice({c, packed.get(), d}), (std::vector<bool>{true, true, true}));

  // The copies a frame draws stay even where they alone take more than the budget; all the
  // others go. Those let go are made again, from memory or packed, and draw the same.
  frame({a, b, e}, 2 * kCopy);
  EXPECT_EQ(onDevice({a, b, e, c, packed.get(), d}),
            (std::vector<bool>{true, true, true, false, false, false}));
  frame({a, b}, 4 * kCopy);
  frame({c, packed.get()}, 4 * kCopy);
  EXPECT_EQ(onDevice({c, packed.get(), a, b, e}), (std::vector<bool>{true, true, true, true, false}));
  EXPECT_TRUE(packed->IsPacked()) << "unpacked for the upload alone";
  EXPECT_NE(reread->Gpu(), nullptr);

  // A copy made ahead of its draw is no draw: it may go.
  ASSERT_TRUE(device->UploadAhead(e, 1.0f));
  ASSERT_NE(e->Gpu(), nullptr);
  frame({c, packed.get()}, 2 * kCopy);
  EXPECT_EQ(onDevice({c, packed.get(), a, b, e}), (std::vector<bool>{true, true, false, false, false}));

  // Reported for a budget to follow: what the copies used in the frame presented and the one
  // before it took, a copy kept ahead counting as used; older ones, and pictures outside the
  // budget, do not count.
  frame({a, reread.get()}, 8 * kCopy);
  EXPECT_EQ(device->CopyBytesUsedLately(), 3 * kCopy) << "a, and c and the packed one the frame before";
  frame({b}, 8 * kCopy);
  EXPECT_EQ(device->CopyBytesUsedLately(), 2 * kCopy);
  ASSERT_TRUE(device->UploadAhead(d, 1.0f));
  frame({b}, 8 * kCopy);
  EXPECT_EQ(device->CopyBytesUsedLately(), 2 * kCopy) << "b, and d kept ahead";
}

TEST_F(GlDeviceTest, AChangeOfSceneLetsGoOfThePicturesReadAgainThatTheFrameDoesNotDraw) {
  // `menu` and `drawnNow` would be read again from their files; `menu` was drawn in the last
  // frame shown, `drawnNow` in the frame being drawn. `tile` keeps its pixels in memory.
  std::vector<uint32_t> picture(64 * 32);
  uint32_t seed = 99;
  for (uint32_t& p : picture) p = seed = seed * 1664525u + 1013904223u;
  int reads = 0;
  auto make = [&](bool rereads) {
    auto t = std::make_shared<Texture>(64, 32, 0);
    std::copy(picture.begin(), picture.end(), t->MutablePixels());
    t->MarkAllDirty();
    if (rereads)
      t->SetRefill([&](uint32_t* p) {
        ++reads;
        std::copy(picture.begin(), picture.end(), p);
        return true;
      });
    return t;
  };
  auto menu = make(true), drawnNow = make(true), tile = make(false);
  const auto ownSize = DrawScaled(menu.get(), 1.0f), shrunk = DrawScaled(menu.get(), 0.37f);
  DrawScaled(drawnNow.get(), 1.0f);
  DrawScaled(tile.get(), 1.0f);
  ASSERT_TRUE(device->Present());
  ASSERT_TRUE(menu->CpuCopyDropped());
  ASSERT_TRUE(drawnNow->CpuCopyDropped());
  DrawScaled(drawnNow.get(), 1.0f);

  device->ForgetRereadCopies();
  EXPECT_EQ(menu->Gpu(), nullptr);
  EXPECT_NE(drawnNow->Gpu(), nullptr) << "the frame being drawn draws it";
  EXPECT_NE(tile->Gpu(), nullptr) << "not read again from a file";
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(DrawScaled(menu.get(), 0.37f), shrunk) << "read again, levels and all";
  EXPECT_EQ(DrawScaled(menu.get(), 1.0f), ownSize);
  EXPECT_GE(reads, 1);
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(DrawScaled(drawnNow.get(), 1.0f), ownSize);
}

TEST_F(GlDeviceTest, ASpriteWhollyOffTheTargetSendsNothingToTheDevice) {
  auto texture = Pattern(16, 16);
  struct Case {
    const char* name;
    float x, y, scale;
    bool uploaded;
  } cases[] = {
      {"left of it", -16.0f, 10.0f, 1.0f, false},
      {"starting at its right edge", 64.0f, 10.0f, 1.0f, false},
      {"below it, shrunk", 10.0f, 48.0f, 0.5f, false},
      {"one column on it", -15.0f, 10.0f, 1.0f, true},
      {"one row on it, shrunk", 10.0f, 44.0f, 0.5f, true},
  };
  for (const Case& c : cases) {
    texture->DropGpu();
    batch->Begin(0);
    const Vector2 size(c.scale, c.scale), pos(c.x, c.y);
    batch->SetTransform(platform::Transformation2D(nullptr, 0, &size, nullptr, 0, &pos));
    batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    batch->End();
    EXPECT_EQ(texture->Gpu() != nullptr, c.uploaded) << c.name;
  }
}

TEST_F(GlDeviceTest, NeitherTheBackBufferNorATargetKeepsADepthOrStencilBuffer) {
  // No draw tests depth or stencil: a buffer for them would only cost memory and clears.
  auto attached = [](GLenum attachment) {
    GLint type = -1;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type;
  };
  auto target = std::make_shared<Texture>(16, 16, 1, platform::kUsageRenderTarget);
  for (Texture* drawnInto : {static_cast<Texture*>(nullptr), target.get()}) {
    ASSERT_TRUE(device->SetRenderTarget(drawnInto));
    // Clearing them asks for nothing that is not there.
    device->Clear(platform::kClearTarget | platform::kClearZBuffer | platform::kClearStencil, 0xFF102030,
                  1.0f, 0);
    EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0), GL_TEXTURE);
    EXPECT_EQ(attached(GL_DEPTH_ATTACHMENT), GL_NONE);
    EXPECT_EQ(attached(GL_STENCIL_ATTACHMENT), GL_NONE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(device->ReadPixels()[0], 0xFF102030u);
  }
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
}

TEST_F(GlDeviceTest, ForcedStatusesAndFailedResets) {
  EXPECT_EQ(device->TestCooperativeLevel(), platform::DeviceStatus::Ok);
  device->ForceStatus(platform::DeviceStatus::Lost);
  EXPECT_FALSE(device->Reset(64, 48));
  device->ForceStatus(platform::DeviceStatus::NeedsReset);
  EXPECT_TRUE(device->Reset(64, 48));
  EXPECT_EQ(device->TestCooperativeLevel(), platform::DeviceStatus::Ok);
  device->FailResets(true);
  EXPECT_FALSE(device->Reset(64, 48));
}

TEST_F(GlDeviceTest, TexturesOutliveTheirDevice) {
  auto texture = Pattern(4, 4);
  batch->Begin(0);
  batch->Draw(texture.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  batch->End();
  EXPECT_NE(texture->Gpu(), nullptr);
  batch.reset();
  device.reset();
  EXPECT_EQ(texture->Gpu(), nullptr);
  EXPECT_EQ(texture->PixelAt(1, 1), 0xFF000000u | (31u << 16) | (29u << 8));
}

TEST_F(GlDeviceTest, AFrameThatRepeatsTheShownOneIsNeitherDrawnNorPresentedAgain) {
  device->HoldFramesBack(true);
  ASSERT_TRUE(device->Present());
  auto texture = Pattern(8, 8);
  auto target = std::make_shared<Texture>(8, 8, 1, platform::kUsageRenderTarget);
  Vector2 where(3, 5);
  // The frame of an idle screen: a clear and a picture, drawn the same way every time.
  auto frame = [&] {
    device->Clear(platform::kClearTarget, 0xFF102030, 1.0f, 0);
    batch->Begin(0);
    batch->Draw(texture.get(), nullptr, nullptr, &where, 0xFFFFFFFF);
    batch->End();
  };
  frame();
  ASSERT_TRUE(device->Present());
  const auto shown = device->ReadPixels();
  EXPECT_EQ(At(shown, 3, 5), texture->PixelAt(0, 0));
  frame();
  ASSERT_TRUE(device->Present());
  frame();
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(device->KeptFrames(), 2u);
  EXPECT_EQ(device->ReadPixels(), shown);

  // Whatever changes what the frame would show draws and presents it.
  struct Change {
    const char* what;
    std::function<void()> before;
    int x, y;
    std::function<uint32_t()> expected;
    bool drawsElsewhere = false;  // the frame draws into another target: it is drawn as asked
  };
  int32_t pitch = 0;
  const platform::Rect first{0, 0, 1, 1};
  const std::vector<Change> changes = {
      {"the picture moved", [&] { where = Vector2(4, 5); }, 4, 5, [&] { return texture->PixelAt(0, 0); }},
      {"a texel changed",
       [&] {
         *texture->Lock(&first, pitch) = 0xFFABCDEF;
         texture->Unlock();
       },
       4, 5, [] { return 0xFFABCDEFu; }},
      {"the window was uncovered", [&] { window->NoteExposed(); }, 4, 5, [] { return 0xFFABCDEFu; }},
      {"a render target was drawn into",
       [&] {
         ASSERT_TRUE(device->SetRenderTarget(target.get()));
         device->Clear(platform::kClearTarget, 0xFF00FF00, 1.0f, 0);
         ASSERT_TRUE(device->SetRenderTarget(nullptr));
       },
       4, 5, [] { return 0xFFABCDEFu; }, true},
  };
  for (const Change& change : changes) {
    const uint64_t kept = device->KeptFrames();
    change.before();
    frame();
    ASSERT_TRUE(device->Present());
    EXPECT_EQ(device->KeptFrames(), kept) << change.what;
    const auto pixels = device->ReadPixels();
    EXPECT_EQ(At(pixels, change.x, change.y), change.expected()) << change.what;
    EXPECT_EQ(At(pixels, 3, 5), 0xFF102030u) << change.what;
    // And the same frame once more is kept; after a frame that drew into another target,
    // which was drawn as asked, from the second one on.
    for (int i = 0; i < 2; ++i) {
      frame();
      ASSERT_TRUE(device->Present());
    }
    EXPECT_EQ(device->KeptFrames(), kept + (change.drawsElsewhere ? 1 : 2)) << change.what;
  }

  // A picture gone, or changed, after a draw of the frame: that draw shows it as it was then.
  auto gone = Pattern(4, 4);
  const uint32_t goneTexel = gone->PixelAt(0, 0);
  device->Clear(platform::kClearTarget, 0xFF102030, 1.0f, 0);
  batch->Begin(0);
  Vector2 left(0, 0), right(20, 0);
  batch->Draw(gone.get(), nullptr, nullptr, &left, 0xFFFFFFFF);
  batch->End();
  gone.reset();
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(At(device->ReadPixels(), 0, 0), goneTexel);
  device->Clear(platform::kClearTarget, 0xFF102030, 1.0f, 0);
  batch->Begin(0);
  batch->Draw(texture.get(), nullptr, nullptr, &left, 0xFFFFFFFF);
  batch->End();
  *texture->Lock(&first, pitch) = 0xFF445566;
  texture->Unlock();
  batch->Begin(0);
  batch->Draw(texture.get(), nullptr, nullptr, &right, 0xFFFFFFFF);
  batch->End();
  ASSERT_TRUE(device->Present());
  const auto pixels = device->ReadPixels();
  EXPECT_EQ(At(pixels, 0, 0), 0xFFABCDEFu);
  EXPECT_EQ(At(pixels, 20, 0), 0xFF445566u);

  // Held back no more: every frame is drawn.
  device->HoldFramesBack(false);
  const uint64_t kept = device->KeptFrames();
  frame();
  ASSERT_TRUE(device->Present());
  frame();
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(device->KeptFrames(), kept);
}

TEST_F(GlDeviceTest, AnAlphaKeyIsWrittenWhereDrawsCoverAndTheColoursStayAsDrawn) {
  // A half-transparent red texel and an opaque green one, drawn blended and unblended over a
  // target whose alpha is 0x40, with and without a key.
  auto texture = std::make_shared<Texture>(2, 1);
  texture->MutablePixels()[0] = 0x80FF0000;
  texture->MutablePixels()[1] = 0xFF00FF00;
  texture->MarkAllDirty();
  auto draw = [&](float key, uint32_t flags) {
    device->Clear(platform::kClearTarget, 0x400000C8, 1.0f, 0);
    device->SetAlphaKey(key);
    batch->Begin(flags);
    Vector2 at(0, 0);
    batch->Draw(texture.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    batch->End();
    device->SetAlphaKey(GraphicsDevice::kAlphaAsDrawn);
    return device->ReadPixels();
  };
  const auto blended = draw(GraphicsDevice::kAlphaAsDrawn, SpriteBatch::kAlphaBlend);
  const auto opaque = draw(GraphicsDevice::kAlphaAsDrawn, 0);
  struct Case {
    float key;
    uint32_t flags;
    int alpha0, alpha1;  // expected alpha at the two pixels
    const char* what;
  };
  // Blended: key * a + 0x40 * (1 - a); unblended: key * a.
  const Case cases[] = {
      {0.5f, SpriteBatch::kAlphaBlend, 0x60, 0x80, "a key, blended"},
      {0.5f, 0, 0x40, 0x80, "a key, unblended"},
      {1.0f, SpriteBatch::kAlphaBlend, 0xA0, 0xFF, "the key 1, blended"},
      {GraphicsDevice::kAlphaKept, SpriteBatch::kAlphaBlend, 0x40, 0x40, "kept, blended"},
      {GraphicsDevice::kAlphaKept, 0, 0x40, 0x40, "kept, unblended"},
  };
  for (const Case& c : cases) {
    const auto pixels = draw(c.key, c.flags);
    const auto& plain = c.flags ? blended : opaque;
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(At(pixels, x, 0) & 0xFFFFFFu, At(plain, x, 0) & 0xFFFFFFu) << c.what << ": colours at " << x;
    EXPECT_NEAR(Channel(At(pixels, 0, 0), 24), c.alpha0, 1) << c.what;
    EXPECT_NEAR(Channel(At(pixels, 1, 0), 24), c.alpha1, 1) << c.what;
    EXPECT_EQ(Channel(At(pixels, 5, 5), 24), 0x40) << c.what << ": untouched beside";
  }
  EXPECT_EQ(draw(GraphicsDevice::kAlphaAsDrawn, 0), opaque) << "off again";
}
