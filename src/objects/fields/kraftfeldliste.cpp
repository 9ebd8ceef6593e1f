// The force-field list: types by name, the active fields and the per-frame passes.
#include "objects/fields/kraftfeldliste.h"

#include "engine/data/kvnode.h"
#include "objects/particles/partikel.h"

// Fields live in m_active and types in m_types, and both are owned through unique_ptr, so the
// defaulted destructor deletes every field and type.
KraftfeldListe::~KraftfeldListe() = default;

// Each call appends and clears nothing first. Kill types go in before shield types, so when
// CreateByName searches from the back, a shield type shadows a kill type of the same name.
void KraftfeldListe::Create(const KVNode* root, const LoadSources& sources) {
  if (!root) return;
  for (unsigned i = 0; i < root->CountChildren(u"KILL_KRAFTFELD"); ++i)
    m_types.push_back(std::make_unique<KillKraftfeld>(root->GetChild(i, u"KILL_KRAFTFELD"), sources));
  for (unsigned i = 0; i < root->CountChildren(u"SCHUBS_KRAFTFELD"); ++i)
    m_types.push_back(std::make_unique<SchubsKraftfeld>(root->GetChild(i, u"SCHUBS_KRAFTFELD"), sources));
}

std::unique_ptr<Kraftfeld> KraftfeldListe::CreateByName(const std::u16string* name) const {
  if (!name) return nullptr;
  // Searching from the back lets the later of two same-named types win. The type stays in m_types,
  // and the caller owns what Clone returns.
  for (size_t i = m_types.size(); i-- > 0;)
    if (m_types[i]->GetName() == *name) return m_types[i]->Clone();
  return nullptr;
}

Kraftfeld* KraftfeldListe::Add(std::unique_ptr<Kraftfeld> field) {
  if (!field) return nullptr;
  // The pointer is taken before the move because the parameter is empty after push_back. It stays
  // valid until Update or Clear erases the field.
  Kraftfeld* added = field.get();
  m_active.push_back(std::move(field));
  // OnCreate runs after the push, so the field already counts as active during its own create
  // step.
  added->OnCreate();
  return added;
}

void KraftfeldListe::CollectContaining(std::vector<Kraftfeld*>& out, const Vector2& point) const {
  for (size_t i = m_active.size(); i-- > 0;)
    if (m_active[i]->Contains(point)) out.push_back(m_active[i].get());
}

void KraftfeldListe::ApplyFields(Partikel& particle) {
  if (m_active.empty()) return;
  // A field acting on the particle never adds or removes fields, so the gathered pointers
  // stay valid; the scratch list saves an allocation per particle and frame.
  m_scratch.clear();
  CollectContaining(m_scratch, *particle.GetPosition());
  for (Kraftfeld* field : m_scratch) field->ApplyTo(particle);
}

void KraftfeldListe::Update(double dt) {
  // Walking from the back lets erase remove the current entry without skipping one, since erase
  // shifts only entries already visited.
  for (size_t i = m_active.size(); i-- > 0;) {
    m_active[i]->Update(dt);
    if (m_active[i]->IsFinished()) {
      // OnDestroy runs while the field still exists. Clear, by contrast, deletes fields without
      // calling it.
      m_active[i]->OnDestroy();
      m_active.erase(m_active.begin() + std::ptrdiff_t(i));
    }
  }
}

void KraftfeldListe::OnNewRound() {
  for (size_t i = m_active.size(); i-- > 0;) m_active[i]->OnNewRound();
}

void KraftfeldListe::Render(const Vector2& offset, const Vector2& scale) {
  for (size_t i = m_active.size(); i-- > 0;) m_active[i]->Render(offset, scale);
}

bool KraftfeldListe::RenderExtra(const Vector2& offset, const Vector2& scale) {
  bool drew = false;
  // The |= still calls every field after one has drawn. The result is true if any of them drew.
  for (size_t i = m_active.size(); i-- > 0;) drew |= m_active[i]->RenderExtra(offset, scale);
  return drew;
}

void KraftfeldListe::Clear() { m_active.clear(); }
