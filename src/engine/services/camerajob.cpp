// Camera jobs: their timing and the lookup of the followed object.
#include "engine/services/camerajob.h"

#include "engine/services/objectfinder.h"

namespace {

// Shared by all jobs and only ever incremented, so the first job gets id 1.
uint32_t g_lastJobId = 0;

}  // namespace

CameraJob::CameraJob(const ObjectFinder* objects, uint32_t objectId, uint32_t flags, double time, double hold,
                     bool countOnlyWhileActive, double followRate)
    : m_objects(objects),
      m_jobId(++g_lastJobId),
      m_objectId(objectId),
      m_flags(flags),
      m_time(time),
      m_countOnlyWhileActive(countOnlyWhileActive),
      m_hold(hold),
      m_followRate(followRate) {
  // The position is captured at construction, so a job whose object is already gone starts at the
  // default position.
  if (const platform::Vector2* p = ObjectPosition()) m_position = *p;
}

bool CameraJob::ObjectExists() const { return m_objects && m_objects->FindObject(m_objectId); }

platform::Vector2* CameraJob::ObjectPosition() const {
  return m_objects ? m_objects->FindObjectPosition(m_objectId) : nullptr;
}

platform::Vector2 CameraJob::GetPosition() const {
  const platform::Vector2* p = ObjectPosition();
  // Falls back to the last position seen, which Update refreshes whenever the object is found.
  return p ? *p : m_position;
}

bool CameraJob::IsExpired() const {
  if (m_flags & kNeverExpires) return false;
  return ((m_flags & kTimed) && m_time <= 0.0) || ((m_flags & kFollows) && !ObjectExists());
}

bool CameraJob::Update(double step, bool isNewest) {
  // With countOnlyWhileActive set, the timer runs only while this job is the newest; otherwise it
  // runs on every update.
  if ((m_flags & kTimed) && (!m_countOnlyWhileActive || isNewest)) m_time -= step;
  if (const platform::Vector2* p = ObjectPosition()) m_position = *p;
  if (!IsExpired()) return false;
  // Any expiry other than a vanished followed object ends the job at once.
  if (!((m_flags & kFollows) && !ObjectExists())) return true;
  // The object is gone: its last place is held a little longer.
  m_hold -= step;
  // The hold counts down across updates: a hold of 0.5 with steps of 0.25 gives false, false, then
  // true on the third update after the object is gone.
  return m_hold < 0.0;
}
