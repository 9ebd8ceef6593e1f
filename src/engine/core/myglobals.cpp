// The game-wide object's engine side: its settings section, the nine-part box, the fonts and
// the music volume. Its managers are made and torn down in game/myglobals_assembly.cpp.
#include "engine/core/myglobals.h"

#include <algorithm>
#include <utility>

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/sound/apisound.h"
#include "platform/numeric.h"

void MyGlobals::SaveSettings(KVNode* root) {
  if (!root) return;
  KVNode* section = root->AddChild(u"ANWENDUNG");
  section->AddChildWith(u"INTRO", m_intro);
  // One key holds two values: the earth step, then the particle maximum.
  section->AddChildWith(u"PARTIKEL", m_earthStep, m_particleMaximum);
  section->AddChildWith(u"MUSIC_VOLUME", m_musicVolume);
}

void MyGlobals::DrawRectBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t border,
                            Argb colour1, Argb colour3, Argb colour2, int32_t skinRow, int32_t column1,
                            int32_t column3, int32_t column2) {
  APIGraphics* graphics = m_context->graphics;
  SpriteRenderer* sprites = graphics ? graphics->GetSpriteRenderer() : nullptr;
  if (!sprites || !m_boxTexture || !m_boxTexture->texture) return;
  // The corners may come in either order.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int32_t halfW = (right - left) / 2, halfH = (bottom - top) / 2;
  // A border that would reach the box's middle is cut to the smaller half-size, so rows and
  // columns never overlap. For a 30 by 20 box with border 15, halfW is 15 and halfH is 10, so b
  // becomes 10.
  const int32_t b = border < halfW && border < halfH ? border : (halfW < halfH ? halfW : halfH);
  const int32_t xs[4] = {left, left + b, right - b, right};
  const int32_t ys[4] = {top, top + b, bottom - b, bottom};
  Rect cells[9];
  // Cells are numbered row by row, 3 * row + column: the corners are 0, 2, 6 and 8, and the middle
  // is 4.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      cells[3 * row + column] = {xs[column], ys[row], xs[column + 1], ys[row + 1]};

  const struct {
    Argb colour;
    int32_t column;
  } layers[3] = {{colour1, column1}, {colour2, column2 + 3}, {colour3, column3 + 6}};
  for (const auto& layer : layers) {
    for (int i = 0; i < 9; ++i) {
      // Each skin cell is the base cell moved 100 texture pixels per column and per skin row. With
      // column2 = 1 the second layer uses column 4, so its cells move 400 pixels right.
      const Rect& c = m_boxCells[i];
      m_skinCells[i] = {c.left + 100 * layer.column, c.top + 100 * skinRow, c.right + 100 * layer.column,
                        c.bottom + 100 * skinRow};
    }
    // Every cell is stretched over its part of the box, tinted with the layer's colour.
    for (int i = 0; i < 9; ++i)
      sprites->DrawRect(m_boxTexture->texture, &m_skinCells[i], &cells[i], SpriteRenderer::kStretch,
                        SpriteRenderer::kStretch, layer.colour);
  }
}

void MyGlobals::RegisterFonts() {
  FontManager* fonts = m_context->graphics ? m_context->graphics->GetFontManager() : nullptr;
  // Without a graphics manager or font manager, no font is registered.
  if (!fonts) return;
  // A font the manager does not take is dropped without a message.
  for (const char16_t* name : {u"georgia.ttf", u"TT1221M.ttf", u"GOTH821C.ttf"})
    fonts->AddMemoryFont(std::make_unique<MemoryFont>(name, m_archive.get()));
}

int32_t MyGlobals::MusicAttenuation(int volume) {
  volume = std::clamp(volume, 0, 100);
  // log10 of 0 would be minus infinity; silence is the quietest level the player takes.
  if (volume == 0) return -10000;
  // The result is truncated and then held to -10000 ... 0.
  double mB = APISound::VolumeToAttenuation(float(volume / 100.0)) * 2000.0;
  return std::clamp(platform::TruncToInt(mB), -10000, 0);
}

void MyGlobals::SetMusicVolume(int volume) {
  m_musicVolume = std::clamp(volume, 0, 100);
  // The volume is kept even without a music player, so it is still saved with the settings.
  if (m_musikPlayer) m_musikPlayer->SetVolume(MusicAttenuation(m_musicVolume));
}
