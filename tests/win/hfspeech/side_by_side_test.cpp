// Recordings side by side in one process, through the real HFSpeech.dll and the SAPI stand-in:
// a job and a voice preview may record at the same time, each from its own thread, so each
// call must get exactly the file it would have got alone, in its own format, and the position
// export must follow what still runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hfspeech.h"
#include "scoped_win.h"
#include "speech_library.h"
#include "wave_probe.h"

namespace {

using speechtest::Library;
using speechtest::ScopedEnv;

// One recording as a caller asks for it, and the format its code names.
struct Take {
  const wchar_t* file;
  std::wstring text;
  int voice, rate, pitch, xml, code;
  bool ex;  // through RecExSAPI rather than RecSAPI
  uint32_t hz;
  uint16_t bits, channels;
};

// The wall-clock span of one call, to show that the two really ran at once.
struct Span {
  LONGLONG start = 0, end = 0;
};

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

std::wstring PathOf(const Take& t, const wchar_t* suffix) { return probe::TempPath(std::wstring(t.file) + suffix); }

int Record(const Library& lib, const Take& t, const std::wstring& path) {
  if (t.ex) return lib.rec_ex(path.c_str(), t.text.c_str(), nullptr, t.voice, 100, t.rate, t.pitch, 0, t.xml, t.code, nullptr);
  return lib.rec(path.c_str(), t.text.c_str(), nullptr, t.voice, 100, t.rate, t.pitch, 0, t.xml, 0, t.code);
}

void ExpectItsOwnFormat(const probe::WaveFile& w, const Take& t) {
  ASSERT_TRUE(w.ok) << "no wave file";
  EXPECT_EQ(w.rate, t.hz);
  EXPECT_EQ(w.bits, t.bits);
  EXPECT_EQ(w.channels, t.channels);
  EXPECT_EQ(w.block_align, t.channels * t.bits / 8);
  EXPECT_EQ(w.data_size, w.bytes.size() - 46) << "the file was finished";
}

class HFSpeechSideBySide : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(lib.module) << "HFSpeech.dll not found on PATH"; }
  Library lib;
};

// Each pair differs from the other in text, format code and voice settings, so whatever one
// call takes of the other's shows in its file; the stand-in's tone voices make every sample
// exact, and Open JTalk shows the same of real speech and its helper processes.
TEST_F(HFSpeechSideBySide, TwoRecordingsAtOnceEachWriteWhatTheyWriteAlone) {
  const std::wstring markup =
      L"あいう<voice required=\"Name=Recitara Tone 2\"><volume level=\"50\">えお</volume></voice>か";
  const std::wstring sentence = L"今日は良い天気です。明日は雨が降るでしょう。";
  const struct { Take a, b; } pairs[] = {
      {{L"sbs-plain-a", std::wstring(40, L'あ'), 0, 0, 0, 0, 3, false, 8000, 16, 1},
       {L"sbs-plain-b", std::wstring(25, L'か'), 1, 0, 0, 0, 24, true, 48000, 16, 2}},
      {{L"sbs-markup", markup, 0, 0, 0, 1, 6, true, 11025, 8, 2},
       {L"sbs-settings", std::wstring(30, L'さ'), 0, 5, -3, 0, 17, false, 44100, 8, 1}},
      {{L"sbs-same-voice-a", std::wstring(20, L'た'), 1, -4, 2, 0, 12, false, 16000, 16, 2},
       {L"sbs-same-voice-b", std::wstring(35, L'な'), 1, 3, 0, 0, 9, false, 16000, 8, 1}},
      {{L"sbs-jtalk", sentence, 2, 0, 0, 0, 15, true, 22050, 16, 1},
       {L"sbs-jtalk-high", L"それでは、また会いましょう。", 3, 2, 0, 0, 20, true, 44100, 16, 2}},
  };
  // Every tone character also takes 5 ms of real time: the calls overlap for most of their
  // length, and the files are what they are at full speed.
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"5");
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << "pair " << std::string(pair.a.file, pair.a.file + wcslen(pair.a.file)));
    const Take* takes[] = {&pair.a, &pair.b};
    probe::WaveFile alone[2];
    for (int i = 0; i < 2; ++i) {
      const std::wstring path = PathOf(*takes[i], L"-alone.wav");
      DeleteFileW(path.c_str());
      EXPECT_EQ(Record(lib, *takes[i], path), 1);
      alone[i] = probe::Read(path);
      ExpectItsOwnFormat(alone[i], *takes[i]);
      DeleteFileW(path.c_str());
    }

    scoped::KernelHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(go);
    Span spans[2];
    int results[2] = {-1, -1};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
      threads.emplace_back([&, i] {
        const std::wstring path = PathOf(*takes[i], L"-together.wav");
        DeleteFileW(path.c_str());
        WaitForSingleObject(go.get(), INFINITE);
        spans[i].start = Now();
        results[i] = Record(lib, *takes[i], path);
        spans[i].end = Now();
      });
    }
    SetEvent(go.get());
    for (auto& t : threads) t.join();
    EXPECT_TRUE(spans[0].start < spans[1].end && spans[1].start < spans[0].end) << "the two calls did not overlap";

    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i == 0 ? "first" : "second");
      EXPECT_EQ(results[i], 1);
      const std::wstring path = PathOf(*takes[i], L"-together.wav");
      const probe::WaveFile together = probe::Read(path);
      ExpectItsOwnFormat(together, *takes[i]);
      EXPECT_EQ(together.data_size, alone[i].data_size);
      EXPECT_TRUE(together.bytes == alone[i].bytes) << "the file differs from the same text recorded alone";
      DeleteFileW(path.c_str());
    }
  }
}

// With two recordings running, the position export may tell either, but it stays within the
// texts, tells of the one still running once the other has ended, and is -1 once both have.
TEST_F(HFSpeechSideBySide, PositionFollowsWhatRunsUntilTheLastRecordingEnds) {
  ASSERT_EQ(lib.position(), -1);
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"20");
  const std::wstring long_path = probe::TempPath(L"sbs-position-long.wav");
  const std::wstring short_path = probe::TempPath(L"sbs-position-short.wav");
  const std::wstring long_text(150, L'a');  // three seconds of real time
  const std::wstring short_text(10, L'b');
  std::atomic<bool> long_done{false};
  std::thread long_run([&] {
    lib.rec(long_path.c_str(), long_text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 0, 7);
    long_done = true;
  });
  for (int i = 0; i < 500 && lib.position() < 0; ++i) Sleep(2);
  ASSERT_GE(lib.position(), 0) << "the long recording never started";

  std::atomic<bool> short_done{false};
  std::thread short_run([&] {
    lib.rec_ex(short_path.c_str(), short_text.c_str(), nullptr, 1, 100, 0, 0, 0, 0, 11, nullptr);
    short_done = true;
  });
  std::vector<int> seen;
  while (!short_done) {
    seen.push_back(lib.position());
    Sleep(5);
  }
  short_run.join();
  // Right after the short one has ended the long one still runs: the export must say so,
  // not -1 until the long one next notes its position.
  std::vector<int> after;
  const DWORD from = GetTickCount();
  while (GetTickCount() - from < 300) {
    after.push_back(lib.position());
    Sleep(1);
  }
  const bool long_still_ran = !long_done;
  long_run.join();
  EXPECT_EQ(lib.position(), -1) << "both recordings have ended";

  ASSERT_TRUE(long_still_ran) << "the long recording ended too early for this test";
  for (int at : seen) {
    EXPECT_GE(at, 0) << "reported none while two ran";
    EXPECT_LE(at, static_cast<int>(long_text.size()));
  }
  for (int at : after) {
    EXPECT_GE(at, 0) << "reported none while the long recording ran";
    EXPECT_LE(at, static_cast<int>(long_text.size()));
  }
  for (const auto& path : {long_path, short_path}) {
    const probe::WaveFile w = probe::Read(path);
    EXPECT_TRUE(w.ok);
    DeleteFileW(path.c_str());
  }
}

}  // namespace
