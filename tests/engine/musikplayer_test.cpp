/*
 * Tests for MusikPlayer, the music player: which state each call leaves it in, how it reports a
 * song's end, what happens when a new song is loaded over a running one, how failed loads are
 * reported, and MP3 playback. The fixture skips each test when no audio output can be acquired.
 * Otherwise it writes two short WAV files into a temporary folder, and each test builds its own
 * player from them. IsFinished is set from the audio thread, so the tests poll it through
 * WaitFinished instead of expecting it at once.
 */
#include "engine/sound/musikplayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/sound.h"
#include "support/temp_dir.h"
#include "support/wav.h"

namespace {

// Replaces any file already at the path. ASongThatCannotLoadIsReportedOnce relies on this to
// create a file under a name that has already failed to load.
void WriteBytes(const std::filesystem::path& path, const wav::Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Waits for the audio thread to say the song ended. The limit only keeps a broken player
// from hanging the suite: a song of a tenth of a second ends long before it on any machine,
// however busy.
bool WaitFinished(const MusikPlayer& player, double seconds = 120.0) {
  // steady_clock is used so that a change of the system clock during the wait cannot stretch or
  // cut the limit.
  auto start = std::chrono::steady_clock::now();
  while (!player.IsFinished()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) return false;
    // The 5 ms sleep stops the poll from taking a core away from the audio thread it is waiting
    // on.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // When the skip is taken, m_acquired stays false, so TearDown does not release an output that
    // was never acquired.
    if (!platform::AcquireAudioOutput()) GTEST_SKIP() << "no audio output";
    m_acquired = true;
    // 0.1 s of stereo sound stands in for a song.
    WriteBytes(m_dir.Path() / "song.wav", wav::Pcm(2, 22050, 16, wav::Tone(2205, 2, 16)));
    // A one-second mono file, ten times longer than song.wav, so that it is still playing when
    // LoadingAnotherSongReleasesTheFirst replaces it.
    WriteBytes(m_dir.Path() / "other.wav", wav::Pcm(1, 22050, 16, wav::Tone(22050, 1, 16)));
  }
  void TearDown() override {
    if (m_acquired) platform::ReleaseAudioOutput();
  }

  // Gives only a name inside the temporary folder; the file need not exist, as the missing-file
  // test shows.
  std::u16string Path(const char* name) { return m_dir.File(name); }

  TempDir m_dir;
  bool m_acquired = false;
};

}  // namespace

TEST_F(MusicTest, StatesFollowTheTable) {
  MusikPlayer player;
  std::u16string song = Path("song.wav");
  struct Step {
    const char* op;
    int32_t result;
    MusikPlayer::State state;
  };
  // From none: everything refused; a load gives stopped.
  const Step steps[] = {
      {"play", MusikPlayer::kPlayRefused, MusikPlayer::kNone},
      {"pause", MusikPlayer::kPauseRefused, MusikPlayer::kNone},
      {"stop", MusikPlayer::kStopRefused, MusikPlayer::kNone},
      {"rewind", MusikPlayer::kRewindRefused, MusikPlayer::kNone},
      {"volume", MusikPlayer::kVolumeRefused, MusikPlayer::kNone},
      {"load", MusikPlayer::kOk, MusikPlayer::kStopped},
      {"stop", MusikPlayer::kStopRefused, MusikPlayer::kStopped},
      {"pause", MusikPlayer::kOk, MusikPlayer::kPaused},
      {"pause", MusikPlayer::kPauseRefused, MusikPlayer::kPaused},
      {"play", MusikPlayer::kOk, MusikPlayer::kRunning},
      {"play", MusikPlayer::kPlayRefused, MusikPlayer::kRunning},
      {"volume", MusikPlayer::kOk, MusikPlayer::kRunning},
      {"pause", MusikPlayer::kOk, MusikPlayer::kPaused},
      {"stop", MusikPlayer::kOk, MusikPlayer::kStopped},
      {"rewind", MusikPlayer::kOk, MusikPlayer::kStopped},
      {"play", MusikPlayer::kOk, MusikPlayer::kRunning},
      {"rewind", MusikPlayer::kOk, MusikPlayer::kStopped},
      {"play", MusikPlayer::kOk, MusikPlayer::kRunning},
      {"stop", MusikPlayer::kOk, MusikPlayer::kStopped},
      {"play", MusikPlayer::kOk, MusikPlayer::kRunning},
      {"load", MusikPlayer::kOk, MusikPlayer::kStopped},
  };
  int i = 0;
  // Each step runs one call, then checks both the return code and the resulting state. The step
  // index in the message shows where in the sequence a mismatch began.
  for (const Step& s : steps) {
    std::string op = s.op;
    // Any op that is not one of the first five names falls through to Load of song.wav.
    int32_t r = op == "play"     ? player.Play()
                : op == "pause"  ? player.Pause()
                : op == "stop"   ? player.Stop()
                : op == "rewind" ? player.Rewind()
                : op == "volume" ? player.SetVolume(-500)
                                 : player.Load(song.c_str());
    EXPECT_EQ(r, s.result) << "step " << i << " " << s.op;
    EXPECT_EQ(player.GetState(), s.state) << "step " << i << " " << s.op;
    ++i;
  }
  // The file name is kept through every state change and is cleared only by Release.
  EXPECT_EQ(player.FileName(), song);
  // Both volumes return kOk here because the player is running after the final load and play, not
  // because of their size.
  EXPECT_EQ(player.SetVolume(500), MusikPlayer::kOk);
  EXPECT_EQ(player.SetVolume(-20000), MusikPlayer::kOk);
  player.Release();
  EXPECT_EQ(player.GetState(), MusikPlayer::kNone);
  EXPECT_TRUE(player.FileName().empty());
}

TEST_F(MusicTest, ReportsTheEndOfASongWhileRunning) {
  MusikPlayer player;
  std::u16string song = Path("song.wav");
  ASSERT_EQ(player.Load(song.c_str()), MusikPlayer::kOk);
  EXPECT_FALSE(player.IsFinished());
  ASSERT_EQ(player.Play(), MusikPlayer::kOk);
  ASSERT_TRUE(WaitFinished(player));
  // It stays running until the front end reacts.
  EXPECT_EQ(player.GetState(), MusikPlayer::kRunning);
  // Paused, a song that reached its end is not finished.
  ASSERT_EQ(player.Pause(), MusikPlayer::kOk);
  EXPECT_FALSE(player.IsFinished());
  // Rewound and started again, it plays to its end once more.
  ASSERT_EQ(player.Rewind(), MusikPlayer::kOk);
  ASSERT_EQ(player.Play(), MusikPlayer::kOk);
  // Play clears the end flag left by the previous run, so the new run reports its own end.
  EXPECT_FALSE(player.IsFinished());
  EXPECT_TRUE(WaitFinished(player));
}

TEST_F(MusicTest, LoadingAnotherSongReleasesTheFirst) {
  MusikPlayer player;
  std::u16string song = Path("song.wav"), other = Path("other.wav");
  ASSERT_EQ(player.Load(other.c_str()), MusikPlayer::kOk);
  ASSERT_EQ(player.Play(), MusikPlayer::kOk);
  // Load over a running song returns kOk and leaves the player stopped with the new name.
  ASSERT_EQ(player.Load(song.c_str()), MusikPlayer::kOk);
  EXPECT_EQ(player.GetState(), MusikPlayer::kStopped);
  EXPECT_EQ(player.FileName(), song);
  // The one-second song was halted; that is not the end of the new one.
  ASSERT_EQ(player.Play(), MusikPlayer::kOk);
  EXPECT_FALSE(player.IsFinished());
  EXPECT_TRUE(WaitFinished(player));
}

TEST_F(MusicTest, ASongThatCannotLoadIsReportedOnce) {
  MusikPlayer player;
  std::u16string missing = Path("Titlesong1.mp3");
  // stderr is captured so the test can count the error lines written by both loads.
  testing::internal::CaptureStderr();
  EXPECT_EQ(player.Load(missing.c_str()), MusikPlayer::kFail);
  EXPECT_EQ(player.GetState(), MusikPlayer::kNone);
  // Not tried again: even once the file exists, the same name fails at once.
  WriteBytes(m_dir.Path() / "Titlesong1.mp3", wav::Pcm(1, 22050, 16, wav::Tone(100, 1, 16)));
  EXPECT_EQ(player.Load(missing.c_str()), MusikPlayer::kFail);
  std::string log = testing::internal::GetCapturedStderr();
  // One newline for two failed loads of the same name shows that the second load wrote no message.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("Titlesong1.mp3"), std::string::npos);
  // After a failed load the state is still none, so Play is refused.
  EXPECT_EQ(player.Play(), MusikPlayer::kPlayRefused);

  std::u16string tooLong = Path("song.wav");
  // The file named at the end exists, so the failure comes from the length of the path alone.
  tooLong.insert(0, 300, u'/');
  EXPECT_EQ(player.Load(tooLong.c_str()), MusikPlayer::kFail);
  // A null name is expected to return kFail.
  EXPECT_EQ(player.Load(nullptr), MusikPlayer::kFail);
}

TEST_F(MusicTest, PlaysMp3) {
  // An MP3 made from our own tone with Debian's encoder.
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame not installed";
  WriteBytes(m_dir.Path() / "tone.wav", wav::Pcm(2, 44100, 16, wav::Tone(8820, 2, 16, 44100)));
  // The single quotes keep the shell from splitting temporary paths that contain spaces.
  std::string cmd = "lame --quiet -b 64 '" + (m_dir.Path() / "tone.wav").string() + "' '" +
                    (m_dir.Path() / "InGameSong1.mp3").string() + "'";
  // lame exits with 0 only when it wrote the MP3, so a failed encode stops the test here.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  MusikPlayer player;
  std::u16string song = Path("InGameSong1.mp3");
  ASSERT_EQ(player.Load(song.c_str()), MusikPlayer::kOk);
  ASSERT_EQ(player.Play(), MusikPlayer::kOk);
  EXPECT_TRUE(WaitFinished(player));
}
