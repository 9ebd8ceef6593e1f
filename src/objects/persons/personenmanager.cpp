// Person property sets and person templates.
#include "objects/persons/personenmanager.h"

#include <cstdio>

#include "engine/data/kvnode.h"
#include "objects/base/simservices.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/person.h"
#include "platform/text.h"

// The built-in set is pushed first and is the default until a loaded set named "DEFAULT" takes
// over; it stays in m_sets either way, so GetEigenschaften still lists it.
PersonenManager::PersonenManager() {
  m_sets.push_back(std::make_unique<PersonEigenschaften>());
  m_default = m_sets.back().get();
}

PersonenManager::~PersonenManager() = default;

void PersonenManager::Load(const KVNode* block) {
  if (!block) return;

  for (unsigned i = 0, n = block->CountChildren(u"PERSONENEIGENSCHAFTEN"); i < n; ++i) {
    m_sets.push_back(std::make_unique<PersonEigenschaften>(block->GetChild(i, u"PERSONENEIGENSCHAFTEN")));
    // Every loaded set named "DEFAULT" becomes the default in turn, so the last one read, across
    // all documents loaded, wins.
    if (m_sets.back()->name == u"DEFAULT") m_default = m_sets.back().get();
  }

  for (unsigned i = 0, n = block->CountChildren(u"PERSON"); i < n; ++i) {
    const KVNode* record = block->GetChild(i, u"PERSON");
    // The type is read before the inner block is checked, so a direct type is built and registered
    // even for a record that is then skipped for lacking its inner PERSON block.
    const PartikelInfo* type = ReadTemplateType(*record);
    const KVNode* inner = record->GetChild(0, u"PERSON");
    if (!type || !inner) continue;
    // Templates wait for the battle: no world to act on yet, so no create event.
    Partikel::QuietCreation quiet;
    AddPerson(std::make_unique<Person>(type, inner, this, m_animations));
  }
}

const PartikelInfo* PersonenManager::ReadTemplateType(const KVNode& record) {
  const PartikelInfo* type = nullptr;
  if (const KVNode* direct = record.GetChild(0, u"PARTIKEL_INFO_DIREKT")) {
    auto info = std::make_unique<PartikelInfo>(direct);
    type = info.get();
    if (m_particles)
      m_particles->AddInfo(std::move(info));
    else
      m_orphanTypes.push_back(std::move(info));
  }
  // With both blocks in one record the indirect one decides: the direct type is still registered,
  // but type is overwritten, and set to null when the named type is unknown.
  if (const KVNode* indirect = record.GetChild(0, u"PARTIKEL_INFO_INDIREKT")) {
    const KVValue* name = indirect->GetValue(0);
    // Without a particle list no named type can be found, so every indirect record is left out
    // then.
    type = name && m_particles ? m_particles->FindInfo(name->Text()) : nullptr;
    if (!type)
      std::fprintf(stderr, "Krumbolt: template: no particle type \"%s\"; the template is left out\n",
                   name ? platform::U16ToUtf8(name->Text()).c_str() : "");
  }
  return type;
}

Person* PersonenManager::FindPerson(const std::u16string* name) const {
  if (!name) return nullptr;
  // Searching from the last lets a template loaded later shadow an earlier one of the same name.
  for (size_t i = m_persons.size(); i-- > 0;)
    if (m_persons[i]->GetName() == *name) return m_persons[i].get();
  return nullptr;
}

Person* PersonenManager::FindPersonById(uint32_t id) const {
  for (const auto& person : m_persons)
    if (person->HasId(id)) return person.get();
  return nullptr;
}

const PersonEigenschaften& PersonenManager::FindEigenschaften(const std::u16string* name) const {
  if (name)
    for (size_t i = m_sets.size(); i-- > 0;)
      if (m_sets[i]->name == *name) return *m_sets[i];
  return *m_default;
}

void PersonenManager::AddPerson(std::unique_ptr<Person> person) {
  // A null person is dropped, so m_persons never holds null.
  if (person) m_persons.push_back(std::move(person));
}
