// The event base: reading the shared keys, the weighted picks, sound and chaining.
#include "objects/events/event.h"

#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/sound/soundset.h"
#include "objects/events/eventhost.h"
#include "objects/events/eventkeys.h"
#include "objects/events/eventtable.h"
#include "objects/particles/partikelinfo.h"
#include "platform/random.h"

Event::Event(const KVNode* section, EventHost& host) : m_host(host) {
  if (!section) return;
  eventkeys::Read(section, u"NAME", m_name);
  // Each sound file below is looked up over the search path built from the section's "SEARCHPATH"
  // child.
  const SearchPath path(section->GetChild(0, u"SEARCHPATH"));
  for (const std::u16string& file : eventkeys::ReadTexts(section, u"SOUNDS"))
    m_sounds.push_back(host.FindSound(file, path));
  // Weights are read against the number of sounds and event names, so every list and its weights
  // are the same length.
  std::vector<double> soundWeights = eventkeys::ReadWeights(section, u"SOUND_PROP", m_sounds.size());
  m_eventNames = eventkeys::ReadTexts(section, u"EVENTS");
  std::vector<double> eventWeights = eventkeys::ReadWeights(section, u"EVENT_PROP", m_eventNames.size());
  m_eventWeights = CumulativeWeights(std::move(eventWeights), m_eventNames.size());
  m_soundWeights = CumulativeWeights(std::move(soundWeights), m_sounds.size());
}

Event::~Event() = default;

void Event::Update(const FrameTimer&) {}

SoundSet* Event::PickSound() const {
  const int32_t i = PickCumulative(m_soundWeights, platform::RandFraction());
  // An index outside the list gives null, and the caller then plays nothing.
  return i >= 0 && size_t(i) < m_sounds.size() ? m_sounds[size_t(i)] : nullptr;
}

const std::u16string& Event::PickEventName() const {
  // A static empty string, so the returned reference stays valid after the call; empty means no
  // follow-up.
  static const std::u16string kNone;
  const int32_t i = PickCumulative(m_eventWeights, platform::RandFraction());
  return i >= 0 && size_t(i) < m_eventNames.size() ? m_eventNames[size_t(i)] : kNone;
}

void Event::Execute(Objekt& target) {
  // The sound is played before the follow-up runs.
  if (SoundSet* sound = PickSound()) m_host.PlaySound(sound, 100);
  const std::u16string& next = PickEventName();
  if (next.empty()) return;
  // Without an event table the chain stops here.
  if (EventTable* table = m_host.GetEventTable()) table->Run(next, target);
}

// The base kind never keeps to looks; kinds that do override this.
bool Event::KeepsToLooks(const EventTable&, int) const { return false; }

bool Event::FollowUpsKeepToLooks(const EventTable& table, int depth) const {
  // A chain that comes round to itself is not followed further.
  if (depth >= EventTable::kMaxDepth) return false;
  for (const std::u16string& name : m_eventNames)
    if (const Event* next = table.Find(&name); next && !next->KeepsToLooks(table, depth + 1)) return false;
  return true;
}
