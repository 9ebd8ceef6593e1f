// The intro player on a small video written here with FFmpeg's own WMV encoder: it plays
// to the end through the decoder module and lets the module go after, Escape and quit
// requests stop it, and files it cannot play or a decoder module it cannot use fail.
#include <gtest/gtest.h>

#include "platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/graphics.h"
#include "platform/window.h"
#include "support/temp_dir.h"

// Last: the X headers it brings define names the platform headers use.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace {

// Six frames of 64x48 keep the file small; the half split in Fill means frames 0 to 2 differ in
// colour from frames 3 to 5, so the first and last frames shown can be told apart.
constexpr int kWidth = 64, kHeight = 48, kFrames = 6;

// Frames 0..2 red, 3..5 blue, in limited-range YUV.
void Fill(AVFrame* frame, int index) {
  bool red = index < kFrames / 2;
  uint8_t y = red ? 81 : 41, u = red ? 90 : 240, v = red ? 240 : 110;
  // The luma plane has one byte per pixel. With 4:2:0 the two chroma planes are half size each
  // way, so each is 32x24 here. Rows are reached by linesize, which can be wider than the picture.
  for (int row = 0; row < kHeight; ++row) memset(frame->data[0] + row * frame->linesize[0], y, kWidth);
  for (int row = 0; row < kHeight / 2; ++row) {
    memset(frame->data[1] + row * frame->linesize[1], u, kWidth / 2);
    memset(frame->data[2] + row * frame->linesize[2], v, kWidth / 2);
  }
}

// Encodes kFrames frames as WMV2 in an ASF container at path. It returns false if the encoder is
// absent or any step fails, and the fixture turns that into a skip. Resources are freed on every
// path that gets past the context allocation.
bool WriteVideo(const std::string& path) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
  if (!codec) return false;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "asf", path.c_str()) < 0) return false;
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = kWidth;
  c->height = kHeight;
  // With a 1/20 time base and pts equal to the frame index, frame i is stamped at i/20 s. The six
  // frames span 0.3 s.
  c->time_base = {1, 20};
  c->framerate = {20, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // A group of one makes every frame a key frame.
  c->gop_size = 1;
  c->bit_rate = 800000;
  // Some containers want codec headers stored once globally rather than in the stream, and this
  // flag must be set before avcodec_open2.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok =
      avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, c) >= 0;
  // The muxer may change the stream time base in avformat_write_header. For that reason drain
  // rescales each packet rather than assuming both bases match.
  stream->time_base = c->time_base;
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(out, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  frame->format = c->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  // Pulls every packet the encoder has ready. It rescales each packet's timestamps from the
  // codec's time base to the stream's, tags it with the stream, and hands it to the muxer.
  auto drain = [&] {
    while (avcodec_receive_packet(c, packet) == 0) {
      av_packet_rescale_ts(packet, c->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet);
    }
  };
  for (int i = 0; ok && i < kFrames; ++i) {
    // The encoder may still hold a reference to the last frame's buffer. This call gives the frame
    // a buffer of its own before it is overwritten.
    av_frame_make_writable(frame);
    Fill(frame, i);
    frame->pts = i;
    ok = avcodec_send_frame(c, frame) >= 0;
    drain();
  }
  if (ok) {
    // A null frame puts the encoder into flush mode, so the following drain collects the packets
    // it still buffers. The trailer is written only after that.
    avcodec_send_frame(c, nullptr);
    drain();
    av_write_trailer(out);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  // pb is set only if avio_open succeeded.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

// The message queue is cleared before and after each test, so a posted Escape or quit cannot leak
// into another test. Each test gets a fresh video in its own temporary directory.
class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ClearMessages();
    path = (dir.Path() / "intro.wmv").string();
    if (!WriteVideo(path)) GTEST_SKIP() << "no WMV encoder in this FFmpeg";
  }
  void TearDown() override { platform::ClearMessages(); }

  TempDir dir;
  std::string path;
};

platform::VideoOptions WithDecoder() {
  platform::VideoOptions options;
  // The decoder module path comes from a build-time definition.
  options.decoderModule = KRUMBOLT_VIDEO_DECODER;
  return options;
}

bool DecoderLoaded() {
  // RTLD_NOLOAD returns a handle only if the library is already loaded and never loads it. The
  // dlclose drops the one reference this check added.
  void* library = dlopen(KRUMBOLT_VIDEO_DECODER, RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

}  // namespace

TEST_F(Video, PlaysEveryFrameFullScreenToTheEnd) {
  std::vector<uint32_t> centres;
  platform::VideoOptions options = WithDecoder();
  bool loadedWhilePlaying = false;
  // Called once per frame shown. It records whether the module is loaded at that moment and
  // samples the back buffer's centre pixel.
  options.onFrame = [&](int, platform::GraphicsDevice& device) {
    loadedWhilePlaying = DecoderLoaded();
    auto pixels = device.ReadPixels();
    // Row-major index: with a 1280x1024 buffer this is 512*1280 + 640.
    centres.push_back(pixels[size_t(device.BackBufferHeight() / 2) * size_t(device.BackBufferWidth()) +
                             size_t(device.BackBufferWidth() / 2)]);
  };
  EXPECT_EQ(platform::PlayVideoFullscreen(path, options), platform::VideoResult::Finished);
  ASSERT_EQ(centres.size(), size_t(kFrames));
  // The checks treat bits 16 to 23 as red and 0 to 7 as blue. The first frame must be red and the
  // last blue.
  auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
  EXPECT_GT(channel(centres.front(), 16), 200);
  EXPECT_LT(channel(centres.front(), 0), 60);
  EXPECT_GT(channel(centres.back(), 0), 200);
  EXPECT_LT(channel(centres.back(), 16), 60);
  // The decoder module (and with it the video libraries) is there only while a video plays.
  EXPECT_TRUE(loadedWhilePlaying);
  EXPECT_FALSE(DecoderLoaded());
}

// The player's own window covers the display from its top left corner, full screen or not:
// on an X display without a window manager the wish to be full screen is not granted, and a
// window of the video's size would show the picture scaled for the whole display, cut off.
// The check runs in a child of this program on an X server of its own; the child writes the
// window's true place and size as the X server knows them.
TEST_F(Video, OnAnXDisplayWithoutAWindowManagerItsOwnWindowCoversTheDisplay) {
  // The test runs in two roles. When this variable holds an output file path, it plays the video
  // in the window's child role.
  if (const char* out = std::getenv("KRUMBOLT_VIDEO_X11_CHILD")) {
    platform::VideoOptions options = WithDecoder();
    options.onWindowFrame = [&](int index, platform::Window& window) {
      // Only the first frame's window is measured.
      if (index != 0) return;
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window.Native()), &info) ||
          info.subsystem != SDL_SYSWM_X11)
        return;
      // libX11 is opened at run time. The pointer types mirror the Xlib signatures of the two
      // functions looked up below.
      void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
      using Geometry =
          int (*)(Display*, Drawable, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
      using Translate = int (*)(Display*, ::Window, ::Window, int, int, int*, int*, ::Window*);
      auto geometry = x11 ? reinterpret_cast<Geometry>(dlsym(x11, "XGetGeometry")) : nullptr;
      auto translate = x11 ? reinterpret_cast<Translate>(dlsym(x11, "XTranslateCoordinates")) : nullptr;
      ::Window root = 0, child = 0;
      int x = 0, y = 0, rootX = -1, rootY = -1;
      unsigned w = 0, h = 0, border = 0, depth = 0;
      // XGetGeometry gives the size and the root window. XTranslateCoordinates maps the window's
      // own origin into root coordinates, which is its place on the display.
      if (geometry && translate &&
          geometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) &&
          translate(info.info.x11.display, info.info.x11.window, root, 0, 0, &rootX, &rootY, &child)) {
        std::ofstream(out) << rootX << " " << rootY << " " << w << " " << h << "\n";
      }
      if (x11) dlclose(x11);
    };
    EXPECT_EQ(platform::PlayVideoFullscreen(path, options), platform::VideoResult::Finished);
    return;
  }
  // Parent role: start a private Xvfb server, then rerun this test in a child pointed at it.
  if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t server = fork();
  if (server == 0) {
    close(fds[0]);
    // LD_PRELOAD is removed so that libraries preloaded into the test run are not loaded into
    // Xvfb.
    unsetenv("LD_PRELOAD");
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd, Xvfb picks a free display number and writes it to the pipe followed by a
    // newline. The 1280x1024 screen is the size the child's window must match.
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24",
          "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[32] = {};
  // This read blocks until the server reports its number. Since the buffer starts zeroed, it stays
  // NUL-terminated; for "99\n" the display becomes ":99".
  const ssize_t n = read(fds[0], number, sizeof number - 1);
  ASSERT_GT(n, 0);
  const std::string display = ":" + std::string(number, size_t(n)).substr(0, std::string(number).find('\n'));
  const std::string out = (dir.Path() / "window.txt").string();
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("KRUMBOLT_VIDEO_X11_CHILD", out.c_str(), 1);
    // The program re-executes itself, filtered to this one test. The environment set above sends
    // it into the child branch on the private display.
    execl("/proc/self/exe", "video_x11_child",
          "--gtest_filter=Video.OnAnXDisplayWithoutAWindowManagerItsOwnWindowCoversTheDisplay",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The server is stopped only after the child has finished with it.
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  close(fds[0]);
  // The child's exit status carries its own gtest result.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's run failed";
  std::ifstream in(out);
  int x = -1, y = -1, w = 0, h = 0;
  ASSERT_TRUE(in >> x >> y >> w >> h) << "the child saw no X window";
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1024);
}

// Escape is posted while frame index 1 is shown. The player stops before a third frame, so exactly
// two are counted.
TEST_F(Video, EscapeOrAQuitRequestStopsIt) {
  int frames = 0;
  platform::VideoOptions options = WithDecoder();
  options.onFrame = [&](int index, platform::GraphicsDevice&) {
    ++frames;
    if (index == 1) {
      platform::WindowMessage escape;
      escape.type = platform::MessageType::KeyDown;
      escape.scancode = platform::kScancodeEscape;
      platform::PostMessage(escape);
    }
  };
  EXPECT_EQ(platform::PlayVideoFullscreen(path, options), platform::VideoResult::Stopped);
  EXPECT_EQ(frames, 2);

  platform::ClearMessages();
  frames = 0;
  options.onFrame = [&](int, platform::GraphicsDevice&) {
    // A quit posted during the first frame stops playback after that one frame.
    if (++frames == 1) platform::PostQuitMessage(0);
  };
  EXPECT_EQ(platform::PlayVideoFullscreen(path, options), platform::VideoResult::Stopped);
  EXPECT_EQ(frames, 1);
  // The quit request is left for the program's own loop.
  platform::WindowMessage m;
  // The player must leave the Quit message in the queue rather than consume it.
  ASSERT_TRUE(platform::GetMessage(m));
  EXPECT_EQ(m.type, platform::MessageType::Quit);

  // A quit waiting before the start shows no frame at all.
  frames = 0;
  // The quit is already queued when playback begins.
  platform::PostQuitMessage(0);
  EXPECT_EQ(platform::PlayVideoFullscreen(path, options), platform::VideoResult::Stopped);
  EXPECT_EQ(frames, 0);
  platform::ClearMessages();
}

// The two cases are a file that does not exist and one with text contents. Each must fail with
// exactly one stderr line naming the path, and must not leave the decoder module loaded.
TEST(VideoFiles, MissingOrUnplayableFilesFailWithOneMessage) {
  TempDir dir;
  std::ofstream(dir.Path() / "junk.wmv") << "this is not a video at all";
  for (const char* name : {"absent.wmv", "junk.wmv"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir.Path() / name).string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::PlayVideoFullscreen(path, WithDecoder()), platform::VideoResult::Failed);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
  }
  EXPECT_FALSE(DecoderLoaded());
}

TEST(VideoFiles, WithoutAUsableDecoderModuleTheVideoFailsWithOneMessage) {
  TempDir dir;
  const std::string video = (dir.Path() / "intro.wmv").string();
  if (!WriteVideo(video)) GTEST_SKIP() << "no WMV encoder in this FFmpeg";
  std::ofstream(dir.Path() / "junk.so") << "not a shared library";
  // A shared library that is no decoder: the C library this test runs with.
  Dl_info libc{};
  // dladdr on fopen gives the path of the shared object containing it.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &libc), 0);
  // The modules are a missing path, a file that is not a shared library, and a real library
  // lacking the decoder's entry points.
  const std::string modules[] = {(dir.Path() / "absent.so").string(), (dir.Path() / "junk.so").string(),
                                 libc.dli_fname};
  for (const std::string& module : modules) {
    SCOPED_TRACE(module);
    platform::VideoOptions options;
    options.decoderModule = module;
    int frames = 0;
    options.onFrame = [&](int, platform::GraphicsDevice&) { ++frames; };
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::PlayVideoFullscreen(video, options), platform::VideoResult::Failed);
    const std::string said = testing::internal::GetCapturedStderr();
    // Failing on the module must happen before any frame is shown.
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(module), std::string::npos) << said;
  }
}
