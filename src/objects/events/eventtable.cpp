// The event table: loading by kind, lookups by name, nested runs and the frame's update.
#include "objects/events/eventtable.h"

#include <cstdio>

#include "engine/data/kvnode.h"
#include "objects/events/eventkeys.h"
#include "objects/events/events.h"
#include "objects/events/explosionsevent.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "platform/text.h"

namespace {

// Runs in progress on this thread, across every table.
thread_local int t_depth = 0;

}  // namespace

EventTable::EventTable() = default;
// Clear empties the name map before the events it points into.
EventTable::~EventTable() { Clear(); }

// Each kind number is the index of its section name in kSectionNames, so the two orders must stay
// in step. An unknown kind gives null, which Add ignores.
std::unique_ptr<Event> EventTable::Create(int kind, const KVNode* section, EventHost& host) {
  switch (kind) {
    case 0:
      return std::make_unique<ExplosionsEvent>(section, host);
    case 1:
      return std::make_unique<AnimiertesExplosionsEvent>(section, host);
    case 2:
      return std::make_unique<EntersWaterEvent>(section, host);
    case 3:
      return std::make_unique<KillEvent>(section, host);
    case 4:
      return std::make_unique<UnKillEvent>(section, host);
    case 5:
      return std::make_unique<PartikelCreateEvent>(section, host);
    case 6:
      return std::make_unique<CreateNewIDEvent>(section, host);
    case 7:
      return std::make_unique<VergiftungsEvent>(section, host);
    case 8:
      return std::make_unique<RenderEffectEvent>(section, host);
    case 9:
      return std::make_unique<SetSpeedToEvent>(section, host);
    case 10:
      return std::make_unique<AddMunEvent>(section, host);
    case 11:
      return std::make_unique<AddMedikitEvent>(section, host);
    default:
      return nullptr;
  }
}

void EventTable::Load(const KVNode* root, EventHost& host) {
  if (!root) return;
  // Only events added by this call are checked below, so loading a second root does not report the
  // first root's events again.
  const size_t first = m_events.size();
  for (int kind = 0; kind < int(std::size(kSectionNames)); ++kind)
    for (unsigned i = 0, n = root->CountChildren(kSectionNames[kind]); i < n; ++i)
      Add(Create(kind, root->GetChild(i, kSectionNames[kind]), host));
  // Follow-up names are looked up when they run; one that nothing carries ends its chain.
  for (size_t i = first; i < m_events.size(); ++i) {
    const Event& event = *m_events[i];
    // Each missing name is reported once per event, even when the event lists it several times.
    std::unordered_set<std::u16string> reported;
    for (const std::u16string& name : event.GetEventNames())
      if (!Find(&name) && reported.insert(name).second)
        eventkeys::Report(event.GetName(), u"follows with no event", name);
  }
}

void EventTable::MarkLookOnlyTypes(PartikelListe& list) const {
  const auto& types = list.GetInfos();
  for (const auto& type : types)
    type->lookOnly =
        !type->changesLayer && !type->checkForceFields && !type->checkTeleporter && type->canBeDeleted;
  // A type falls when one of its events or children would reach beyond looks; that may take
  // the types that make it with it, so the marks are taken down until none falls.
  auto childrenLookOnly = [&](const PartikelInfo& type) {
    for (const std::u16string& name : type.childTypes.names)
      if (const PartikelInfo* child = list.FindInfo(name); child && !child->lookOnly) return false;
    return true;
  };
  auto eventsKeepToLooks = [&](const PartikelInfo& type) {
    for (const PartikelInfo::WeightedNames* events :
         {&type.eventCreate, &type.eventDelete, &type.eventCollide, &type.eventKill, &type.eventEnterWater,
          &type.eventWormCollide})
      for (const std::u16string& name : events->names)
        if (const Event* event = Find(&name); event && !event->KeepsToLooks(*this)) return false;
    return true;
  };
  // Marks only ever go from true to false, so the loop ends after at most one pass per type plus
  // one more. For example, if child B falls for its collide event, the parent A that makes B falls
  // in the same pass or the next, depending on list order.
  for (bool fell = true; fell;) {
    fell = false;
    for (const auto& type : types)
      if (type->lookOnly && !(childrenLookOnly(*type) && eventsKeepToLooks(*type))) {
        type->lookOnly = false;
        fell = true;
      }
  }
  // Computed after the final marks, so it matches the settled state.
  for (const auto& type : types) type->lookOnlyChildren = childrenLookOnly(*type);
}

void EventTable::Add(std::unique_ptr<Event> event) {
  if (!event) return;
  // A later event with the same name takes over the lookup. The earlier one stays owned and is
  // still updated, but can no longer be found by name.
  m_byName[event->GetName()] = event.get();
  m_events.push_back(std::move(event));
}

Event* EventTable::Find(const std::u16string* name) const {
  if (!name) return nullptr;
  auto it = m_byName.find(*name);
  return it != m_byName.end() ? it->second : nullptr;
}

void EventTable::Run(const std::u16string& name, Objekt& target) {
  Event* event = Find(&name);
  // An unknown name returns before the depth changes.
  if (!event) return;
  // The thread-wide depth counts nested runs from every table, so chains that cross tables share
  // one limit. Each name is reported only once per table.
  if (t_depth >= kMaxDepth) {
    if (m_reportedDepth.insert(name).second)
      std::fprintf(stderr, "events: \"%s\" runs %d events deep; the chain stops here\n",
                   platform::U16ToUtf8(name).c_str(), kMaxDepth);
    return;
  }
  ++t_depth;
  event->Execute(target);
  --t_depth;
}

void EventTable::UpdateAll(const FrameTimer& timer) {
  // Walks from the back, so events are updated in the reverse of their loading order.
  for (size_t i = m_events.size(); i-- > 0;) m_events[i]->Update(timer);
}

void EventTable::Clear() {
  m_byName.clear();
  m_events.clear();
}
