/*
 * Keeps one song open through platform::Music and a four-state machine: Load leaves it stopped,
 * Play, Pause and Stop move it between stopped, paused and running, and Release returns it to
 * none. Each call first checks the current state, and the state changes only when the music
 * object's call succeeds. Names that failed to load are kept for the player's whole lifetime.
 */
#include "engine/sound/musikplayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/data/dataarchive.h"
#include "platform/files.h"
#include "platform/music.h"
#include "platform/stage.h"
#include "platform/text.h"

MusikPlayer::MusikPlayer() = default;

MusikPlayer::~MusikPlayer() { Release(); }

void MusikPlayer::Release() {
  m_music.reset();
  m_fileName.clear();
  m_path.clear();
  m_state = kNone;
}

int32_t MusikPlayer::Load(const char16_t* path) {
  Release();
  if (!path) return kFail;
  std::u16string name(path);
  // A longer path would not fit the player's buffer; cut short it could name another file.
  if (name.size() > kMaxPath || m_failed.count(name)) return kFail;
  std::string error;
  // Songs lie where the archive lies, wherever the game was started from.
  const std::u16string found = DataArchive::LocateFile(name);
  m_music = platform::Music::Load(found.empty() ? name : found, &error);
  if (!m_music) {
    std::fprintf(stderr, "music: cannot play %s (%s)\n", platform::U16ToUtf8(name).c_str(), error.c_str());
    // Release does not clear this set, so a failed name stays refused until the player is
    // destroyed.
    m_failed.insert(name);
    return kFail;
  }
  m_fileName = name;
  m_path = found.empty() ? name : found;
  m_state = kStopped;
  return kOk;
}

int32_t MusikPlayer::Play() {
  // Refused from none and from running, so m_music is only called while a song is loaded.
  if (m_state != kStopped && m_state != kPaused) return kPlayRefused;
  if (!m_music->Play()) return kFail;
  m_state = kRunning;
  platform::ReportStage("music", platform::ToOsPath(m_path));
  return kOk;
}

int32_t MusikPlayer::Pause() {
  if (m_state != kStopped && m_state != kRunning) return kPauseRefused;
  if (!m_music->Pause()) return kFail;
  m_state = kPaused;
  return kOk;
}

int32_t MusikPlayer::Stop() {
  if (m_state != kPaused && m_state != kRunning) return kStopRefused;
  if (!m_music->Stop()) return kFail;
  m_state = kStopped;
  return kOk;
}

int32_t MusikPlayer::Rewind() {
  if (m_state == kNone) return kRewindRefused;
  // Stop's result is ignored: from stopped it refuses, and there is nothing to stop before the
  // rewind.
  Stop();
  return m_music->Rewind() ? kOk : kFail;
}

int32_t MusikPlayer::SetVolume(int volume) {
  if (m_state == kNone) return kVolumeRefused;
  return m_music->SetVolumeMB(std::clamp(volume, -10000, 0)) ? kOk : kFail;
}

bool MusikPlayer::IsFinished() const { return m_state == kRunning && m_music->IsFinished(); }
