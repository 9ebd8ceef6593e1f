// The screen base: slots, hover test and fades.
#include "engine/gui/guidrawklasse.h"

#include <algorithm>

#include "engine/core/apicontext.h"
#include "engine/input/apiinput.h"

// Both vectors are sized from one count, so a slot index valid for one is valid for the other,
// which UpdateHover relies on.
GUIDrawKlasse::GUIDrawKlasse(int count, APIContext* context)
    : m_context(context ? context : APIContext::Get()) {
  count = std::max(count, 0);
  m_elements.resize(size_t(count));
  m_visible.assign(size_t(count), false);
}

// Elements go first, expiring their life tokens; the fade records, holding raw element pointers
// only, are dropped after.
GUIDrawKlasse::~GUIDrawKlasse() {
  m_elements.clear();
  m_visible.clear();
  m_fades.clear();
}

GUIElement* GUIDrawKlasse::GetElement(int slot) const {
  if (slot < 0 || size_t(slot) >= m_elements.size()) return nullptr;
  return m_elements[size_t(slot)].get();
}

// Ownership is taken even for a slot out of range: the element is deleted there and then.
void GUIDrawKlasse::SetElement(int slot, GUIElement* element) {
  if (slot < 0 || size_t(slot) >= m_elements.size()) {
    delete element;
    return;
  }
  m_elements[size_t(slot)].reset(element);
}

bool GUIDrawKlasse::IsVisible(int slot) const {
  return slot >= 0 && size_t(slot) < m_visible.size() && m_visible[size_t(slot)];
}

void GUIDrawKlasse::SetVisible(int slot, bool visible) {
  if (slot >= 0 && size_t(slot) < m_visible.size()) m_visible[size_t(slot)] = visible;
}

// The raw pointer can outlive its element; the weak token, expired on deletion, decides whether it
// is still returned.
GUIElement* GUIDrawKlasse::GetHoveredElement() const {
  return m_hoveredAlive.expired() ? nullptr : m_hovered;
}

void GUIDrawKlasse::ForgetHovered() {
  m_hovered = nullptr;
  m_hoveredAlive.reset();
  m_hoveredRecord = nullptr;
}

GUIFadeRecord* GUIDrawKlasse::FindFadeRecord(const GUIElement* element) const {
  // A record of a deleted element never matches, even when a new element took its address.
  for (size_t i = m_fades.size(); i-- > 0;)
    if (m_fades[i]->element == element && m_fades[i]->ElementExists()) return m_fades[i].get();
  return nullptr;
}

void GUIDrawKlasse::ClearElements() {
  for (auto& element : m_elements) element.reset();
  ForgetHovered();
  screenFlags[0] = screenFlags[1] = 0;
  screenValue = 0;
  m_fades.clear();
}

bool GUIDrawKlasse::UpdateHover(const InputState* mouse) {
  // The old hover is forgotten first, so a null mouse or a miss leaves no hovered element.
  ForgetHovered();
  if (!mouse) return false;
  GUIElement* hit = nullptr;
  for (size_t slot = m_elements.size(); slot-- > 0 && !hit;)
    if (m_elements[slot] && m_visible[slot]) hit = m_elements[slot]->HitTest(mouse->mouseX, mouse->mouseY);
  if (!hit) return false;
  m_hovered = hit;
  m_hoveredAlive = hit->LifeToken();
  m_hoveredRecord = FindFadeRecord(hit);
  // An existing record is reused, so an element half faded out, say at 0.4, rises again from there
  // rather than from 0.
  if (!m_hoveredRecord) {
    auto record = std::make_unique<GUIFadeRecord>();
    record->element = hit;
    record->elementAlive = hit->LifeToken();
    m_hoveredRecord = record.get();
    m_fades.push_back(std::move(record));
  }
  return true;
}

void GUIDrawKlasse::UpdateFades() {
  // Without a context or a timer the step is 0 and no level moves.
  const double step = m_context && m_context->timer ? m_context->timer->realStep : 0.0;
  for (size_t i = m_fades.size(); i-- > 0;) {
    GUIFadeRecord* record = m_fades[i].get();
    // An element deleted since the last frame takes its record with it.
    if (!record->ElementExists()) {
      if (record == m_hoveredRecord) ForgetHovered();
      m_fades.erase(m_fades.begin() + ptrdiff_t(i));
      continue;
    }
    record->age += step;
    const GUIBehaviour& behaviour = record->element->GetBehaviour();
    m_fadeIn = behaviour.fadeIn;
    m_fadeOut = behaviour.fadeOut;
    if (record == m_hoveredRecord) {
      // With a fade-in of 0.5 s and a step of 0.1 s the level rises by 0.2 a frame, from 0 to 1 in
      // five frames; the default of -1 jumps straight to 1.
      if (m_fadeIn <= 0.0)
        record->level = 1.0;
      else
        record->level = std::max(0.0, std::min(1.0, record->level + step / m_fadeIn));
      continue;
    }
    // A fade-out of 0.25 s at a step of 0.1 s lowers it by 0.4 a frame: 1, 0.6, 0.2, then clamped
    // to 0 and erased.
    if (m_fadeOut > 0.0)
      record->level = std::max(0.0, std::min(1.0, record->level - step / m_fadeOut));
    else
      record->level = 0.0;
    // Only records that are not hovered reach this line, so the hovered record is never erased for
    // its level.
    if (record->level <= 0.0) m_fades.erase(m_fades.begin() + ptrdiff_t(i));
  }
}
