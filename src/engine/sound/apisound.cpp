// The sound manager: play requests over time, volumes and the loading of sound copies.
#include "engine/sound/apisound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/sound/wavefile.h"
#include "platform/numeric.h"

namespace {

// Starts from 5 copies and clamps to 1 ... 64; a configured 0 gives 1 and 200 gives 64.
int ReadCopyCount(const KVNode* section) {
  int copies = APISound::kDefaultCopies;
  if (section) section->Read(u"P_Sounds", copies);
  return std::clamp(copies, APISound::kMinCopies, APISound::kMaxCopies);
}

// Starts from 100 percent and clamps to 0 ... 100.
int ReadVolume(const KVNode* section) {
  int volume = APISound::kDefaultVolume;
  if (section) section->Read(u"Volume", volume);
  return std::clamp(volume, 0, 100);
}

// A null root gives a null section, so both readers keep their defaults.
const KVNode* SoundSection(const KVNode* root) { return root ? root->GetChild(0, u"Sound") : nullptr; }

}  // namespace

// ---- SoundRequest ------------------------------------------------------------

SoundRequest::SoundRequest(APISound* sound, SoundSet* set, int volume, int plays, double delay,
                           double interval, uint32_t flags)
    : m_delay(delay),
      m_set(set),
      m_playsLeft(plays),
      m_interval(interval),
      m_pauseLeft(interval),
      m_volume(volume),
      m_flags(flags),
      m_sound(sound) {}

// Zero plays and zero delay with no buffer make IsFinished true, so APISound::Update drops a
// stopped request from its list.
void SoundRequest::Stop() {
  if (m_current) m_current->Stop();
  m_current = nullptr;
  m_playsLeft = 0;
  m_delay = 0.0;
}

void SoundRequest::PlayNow(uint32_t flags) {
  Stop();
  m_flags = flags;
  StartPlay();
}

bool SoundRequest::IsFinished() const { return !m_current && m_delay <= 0.0 && m_playsLeft < 1; }

// The attenuation comes from the manager's master volume; without a manager the buffer is set to 0
// mB, no attenuation.
bool SoundRequest::StartPlay() {
  if (!m_set) return false;
  for (int i = m_set->CopyCount() - 1; i >= 0; --i) {
    platform::SoundBuffer* buffer = m_set->Buffer(i);
    // Slots whose copy could not be made are skipped.
    if (!buffer || buffer->IsPlaying()) continue;
    m_current = buffer;
    buffer->SetVolumeMB(m_sound ? m_sound->AttenuationFor(m_volume) : 0);
    buffer->Rewind();
    buffer->Play((m_flags & kLooping) != 0);
    return true;
  }
  return false;
}

// With two plays, a 0.5 s delay, a 1 s interval and 0.25 s steps, the delay runs out on the second
// frame, and the first play starts that same frame because m_ready starts true. When the play
// ends, the 1 s pause counts down before the second play. While every copy is busy, StartPlay
// fails and the next frame tries again.
void SoundRequest::Advance(double gameStep) {
  if (m_delay > 0.0) m_delay -= gameStep;
  if (m_delay > 0.0) return;
  if (!m_ready) {
    if (m_pauseLeft > 0.0) m_pauseLeft -= gameStep;
    if (m_pauseLeft <= 0.0 && m_playsLeft > 0) m_ready = true;
  }
  if (m_ready && !m_current) {
    // A set with no usable copy can never play: the request ends instead of waiting.
    if (!m_set || m_set->UsableCount() == 0) {
      m_playsLeft = 0;
      return;
    }
    StartPlay();
  }
  // A play ends when its buffer stops: the pause restarts and one play is used up.
  if (m_ready && m_current && !m_current->IsPlaying()) {
    m_ready = false;
    m_pauseLeft = m_interval;
    --m_playsLeft;
    m_current = nullptr;
  }
}

// ---- APISound ----------------------------------------------------------------

APISound* APISound::Get() {
  static APISound sound(APIContext::Get()->GetConfig());
  return &sound;
}

// The initialisers read members set before them: m_savedVolume copies m_volume and m_cache takes
// the clamped m_copyCount. Reordering the member declarations would break that.
APISound::APISound(const KVNode* configRoot)
    : m_volume(ReadVolume(SoundSection(configRoot))),
      m_savedVolume(m_volume),
      m_copyCount(ReadCopyCount(SoundSection(configRoot))),
      m_cache(this, m_copyCount) {}

APISound::~APISound() { Shutdown(); }

int32_t APISound::Init(std::unique_ptr<platform::SoundDevice> device) {
  m_device = device ? std::move(device) : platform::CreateMixerSoundDevice();
  if (!m_device) {
    // Only m_volume is zeroed, so SaveConfig still writes the configured volume.
    m_volume = 0;
    return kFail;
  }
  return kOk;
}

// Requests are stopped before the sets go, since they point at buffers the sets own; the buffers
// go before the device that made them.
void APISound::Shutdown() {
  StopAll();
  m_cache.Clear();
  m_device.reset();
}

void APISound::SetVolume(int volume) {
  m_volume = std::clamp(volume, 0, 100);
  m_savedVolume = m_volume;
}

void APISound::Play(SoundSet* set, int volume) {
  if (!set || set->UsableCount() == 0) return;
  m_playList.push_back(std::make_unique<SoundRequest>(this, set, volume, 1, 0.0, 0.0, 0));
}

void APISound::Update(double gameStep) {
  // Last to first, so erasing the current request does not skip the next one.
  for (size_t i = m_playList.size(); i-- > 0;) {
    SoundRequest* request = m_playList[i].get();
    request->Advance(gameStep);
    if (request->IsFinished()) m_playList.erase(m_playList.begin() + std::ptrdiff_t(i));
  }
}

void APISound::StopAll() {
  for (size_t i = m_playList.size(); i-- > 0;) {
    m_playList[i]->Stop();
    m_playList.erase(m_playList.begin() + std::ptrdiff_t(i));
  }
}

void APISound::SaveConfig(KVNode* root) const {
  if (!root) return;
  KVNode* section = root->AddChild(u"Sound");
  section->AddChildWith(u"Volume", m_savedVolume);
  section->AddChildWith(u"P_Sounds", m_copyCount);
}

bool APISound::LoadWave(int count, std::vector<std::unique_ptr<platform::SoundBuffer>>& buffers,
                        std::u16string_view path, const DataArchive* archive) {
  // A count of 5 with 3 slots loads 3; a count of 0, or no device, loads nothing.
  count = std::min(count, int(buffers.size()));
  if (count <= 0 || !m_device) return false;
  // One read of the entry, whose bytes the copies then share as their samples: each further
  // copy of a sound's bytes cost the start a page fault every 4 KiB.
  WaveFile wave;
  std::u16string name(path);
  if (wave.Open(archive, name.c_str()) != WaveFile::kOk) return false;
  platform::PcmFormat format;
  format.formatTag = wave.FormatTag();
  format.channels = wave.Channels();
  format.samplesPerSec = wave.SamplesPerSec();
  format.avgBytesPerSec = wave.AvgBytesPerSec();
  format.blockAlign = wave.BlockAlign();
  format.bitsPerSample = wave.BitsPerSample();
  auto made = m_device->CreateBuffers(format, wave.TakeSamples(), count);
  // Slots past what the device made keep their old contents.
  for (size_t i = 0; i < made.size() && i < size_t(count); ++i) buffers[i] = std::move(made[i]);
  return int(made.size()) >= count;
}

float APISound::VolumeToAttenuation(float v) { return std::log10(v); }

int32_t APISound::AttenuationFor(int requestVolume) const {
  float v = (float(requestVolume) / 100.0f) * (float(m_volume) / 100.0f);
  // log10 of 0 is minus infinity: silence instead.
  if (!(v > 0.0f)) return -10000;
  // Request 50 under master 100: log10(0.5) is about -0.301, times 2000 gives -602.06, truncated
  // to -602 mB. Request 200 would give +602, clamped to 0.
  float mB = 2000.0f * VolumeToAttenuation(v);
  return std::clamp(platform::TruncToInt(mB), -10000, 0);
}
