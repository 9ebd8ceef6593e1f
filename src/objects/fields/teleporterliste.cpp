// The teleporter list: types, groups of gates, and the per-frame passes over them.
#include "objects/fields/teleporterliste.h"

#include "engine/data/kvnode.h"
#include "objects/particles/partikelliste.h"
#include "platform/text.h"

// Types and gates are owned through unique_ptr, so every one of them is deleted here.
TeleporterListe::~TeleporterListe() = default;

// Colours and types are appended, so a second Load adds to what is already there.
void TeleporterListe::Load(const KVNode* root, const LoadSources& sources) {
  if (!root) return;
  if (const KVNode* colours = root->GetChild(0, u"COLORS"))
    for (unsigned i = 0; i < colours->GetValueCount(); ++i)
      m_colours.push_back(Argb(platform::WToUL16(colours->GetValue(i)->Text())));
  for (unsigned i = 0; i < root->CountChildren(u"TELEPORTER"); ++i) {
    const KVNode* section = root->GetChild(i, u"TELEPORTER");
    std::u16string typeName;
    // Sections without PARTIKEL_INFO, sections whose type is unknown, and all sections when there
    // is no particle list are skipped without notice.
    if (!section->Read(u"PARTIKEL_INFO", typeName)) continue;
    const PartikelInfo* type = sources.particles ? sources.particles->FindInfo(typeName) : nullptr;
    if (!type) continue;
    m_types.push_back(std::make_unique<Teleporter>(type, *section, sources));
  }
}

std::unique_ptr<Teleporter> TeleporterListe::Place(const std::u16string* name) const {
  if (!name) return nullptr;
  for (size_t i = m_types.size(); i-- > 0;)
    if (m_types[i]->GetName() == *name) return std::make_unique<Teleporter>(*m_types[i]);
  return nullptr;
}

Teleporter* TeleporterListe::AddPending(std::unique_ptr<Teleporter> gate) {
  if (!gate) return nullptr;
  Teleporter* added = gate.get();
  added->ActivateRenderExtras();
  m_pending.push_back(std::move(gate));
  // A file without colours would leave nothing to take the group's colour from.
  added->SetPairColour(m_colours.empty() ? Teleporter::kDefaultPairColour
                                         : m_colours[m_pairCounter % m_colours.size()]);
  // The loop includes the new gate itself, which Link ignores. It is therefore linked both ways
  // with each earlier pending gate.
  for (size_t i = m_pending.size(); i-- > 0;) Teleporter::Link(m_pending[i].get(), added);
  return added;
}

void TeleporterListe::CommitPending() {
  if (m_pending.empty()) return;
  // The counter advances only when a group was pending, so committing an empty group uses up no
  // colour.
  ++m_pairCounter;
  // Only the unique_ptrs move. The gates keep their addresses, so the pointers in their links stay
  // valid.
  for (auto& gate : m_pending) m_placed.push_back(std::move(gate));
  m_pending.clear();
}

void TeleporterListe::TryTeleport(Objekt& object) {
  // The pass does not stop when a gate moves the object. Later gates still test it at its new
  // position, and the target, which now remembers the id, refuses it.
  for (size_t i = m_placed.size(); i-- > 0;) m_placed[i]->TryTeleport(object);
  for (size_t i = m_pending.size(); i-- > 0;) m_pending[i]->TryTeleport(object);
}

void TeleporterListe::Update(double dt) {
  for (size_t i = m_placed.size(); i-- > 0;) m_placed[i]->Update(dt);
  for (size_t i = m_pending.size(); i-- > 0;) m_pending[i]->Update(dt);
}

void TeleporterListe::Render(const Vector2& offset, const Vector2& scale) {
  for (size_t i = m_placed.size(); i-- > 0;) m_placed[i]->Render(offset, scale);
  for (size_t i = m_pending.size(); i-- > 0;) m_pending[i]->Render(offset, scale);
}

bool TeleporterListe::RenderExtra(const Vector2& offset, const Vector2& scale) {
  bool drew = false;
  for (size_t i = m_placed.size(); i-- > 0;) drew |= m_placed[i]->RenderExtra(offset, scale);
  for (size_t i = m_pending.size(); i-- > 0;) drew |= m_pending[i]->RenderExtra(offset, scale);
  return drew;
}

void TeleporterListe::Clear() {
  // Committing first moves the pending gates into m_placed, so the one clear deletes them too. It
  // also advances the colour counter.
  CommitPending();
  m_placed.clear();
}
