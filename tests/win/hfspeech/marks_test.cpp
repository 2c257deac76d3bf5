// RecMarksSAPI through the real HFSpeech.dll and the stand-in's tone voices: a text whose
// sentences each begin with a bookmark, recorded to a wave file, and the place of every mark
// against where that sentence's tones really begin in the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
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

constexpr unsigned long long kUnset = ~0ull;
constexpr int kSentences = 5;

// Tone characters of each sentence (every character sounds; none is white space).
const std::wstring kSentenceTexts[kSentences] = {L"一つ目の文。", L"二つ目。", L"三つ目の長めの文です。", L"四。",
                                                 L"五つ目の文。"};

struct Marks {
  int result = -1, count = -1;
  std::vector<unsigned long long> offsets = std::vector<unsigned long long>(kSentences, kUnset);
};

Marks RecordMarks(const Library& lib, const std::wstring& path, const std::wstring& text, int code, int voice = 0,
                  int xml = 1, HANDLE stop = nullptr) {
  Marks m;
  DeleteFileW(path.c_str());
  m.result = lib.rec_marks(path.c_str(), text.c_str(), nullptr, voice, 100, 0, 0, 0, xml, code, stop, m.offsets.data(),
                           kSentences, &m.count);
  return m;
}

std::wstring Mark(int k) { return L"<bookmark mark=\"" + std::to_wstring(k) + L"\"/>"; }

class HFSpeechMarks : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(lib.module) << "HFSpeech.dll not found on PATH";
    ASSERT_NE(lib.rec_marks, nullptr);
  }
  Library lib;
};

// Each mark's offset, turned into seconds by the file's own format, is where its sentence's
// tones begin, within one block. The rows differ only in how the sentences stand in the
// markup and in the format: sentences that run on in one segment (their start known from the
// characters before them), each in its own pitch element (so that each is a run of its own
// in the audio, after the gap of the one before), and between pauses and line breaks.
TEST_F(HFSpeechMarks, EachMarkIsWhereItsSentenceBegins) {
  enum class Layout { RunOn, OwnPitch, Pauses };
  struct Row { Layout layout; int code; };
  const Row rows[] = {{Layout::RunOn, 15},   {Layout::RunOn, 2},     {Layout::OwnPitch, 24},
                      {Layout::OwnPitch, 7}, {Layout::Pauses, 20},   {Layout::Pauses, 1}};
  const std::wstring path = probe::TempPath(L"marks.wav");
  for (const auto& row : rows) {
    std::wstring text;
    for (int k = 0; k < kSentences; ++k) {
      const std::wstring& s = kSentenceTexts[k];
      switch (row.layout) {
        case Layout::RunOn: text += Mark(k) + s; break;
        case Layout::OwnPitch: text += Mark(k) + L"<pitch absmiddle=\"" + std::to_wstring(k * 2 - 4) + L"\">" + s + L"</pitch>"; break;
        case Layout::Pauses: text += Mark(k) + s + L"\r\n<silence msec=\"150\"/>"; break;
      }
    }
    const Marks m = RecordMarks(lib, path, text, row.code);
    const auto w = probe::Read(path);
    ASSERT_TRUE(w.ok) << row.code;
    EXPECT_EQ(m.result, 1) << row.code;
    ASSERT_EQ(m.count, kSentences) << row.code;
    const double block_s = 1.0 / w.rate;
    const size_t char_samples = static_cast<size_t>(std::llround(0.06 * w.rate));
    const auto runs = probe::Runs(w.mono, w.rate);
    ASSERT_EQ(runs.size(), row.layout == Layout::RunOn ? 1u : static_cast<size_t>(kSentences)) << row.code;
    size_t chars_before = 0;
    for (int k = 0; k < kSentences; ++k) {
      const unsigned long long at = m.offsets[static_cast<size_t>(k)];
      ASSERT_NE(at, kUnset) << row.code << " mark " << k;
      EXPECT_EQ(at % w.block_align, 0u) << row.code << " mark " << k;
      EXPECT_LT(at, w.data_size) << row.code << " mark " << k;
      if (k > 0) {
        EXPECT_GT(at, m.offsets[static_cast<size_t>(k - 1)]) << row.code << " mark " << k;
      }
      const double seconds = static_cast<double>(at) / w.bytes_per_second;
      const double begins = row.layout == Layout::RunOn
                                ? static_cast<double>(chars_before * char_samples) / w.rate
                                : static_cast<double>(runs[static_cast<size_t>(k)].start) / w.rate;
      EXPECT_NEAR(seconds, begins, block_s) << row.code << " mark " << k;
      chars_before += kSentenceTexts[k].size();
    }
  }
  DeleteFileW(path.c_str());
}

// The marks change nothing in the audio, and the result is RecExSAPI's.
TEST_F(HFSpeechMarks, TheFileIsTheOneRecExSapiWrites) {
  std::wstring text;
  for (int k = 0; k < kSentences; ++k) text += Mark(k) + kSentenceTexts[k];
  const std::wstring marked = probe::TempPath(L"marks-same.wav"), plain = probe::TempPath(L"marks-ex.wav");
  const Marks m = RecordMarks(lib, marked, text, 23);
  EXPECT_EQ(m.result, 1);
  EXPECT_EQ(lib.rec_ex(plain.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 1, 23, nullptr), 1);
  const auto a = probe::Read(marked), b = probe::Read(plain);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.bytes, b.bytes);
  // A file that cannot be made: RecExSAPI's 0, and no marks.
  const Marks none = RecordMarks(lib, probe::TempPath(L"no-such-folder\\m.wav"), text, 23);
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.offsets, std::vector<unsigned long long>(kSentences, kUnset));
  DeleteFileW(marked.c_str());
  DeleteFileW(plain.c_str());
}

// Only a mark named exactly by a place's number fills that place, once; every other place
// keeps what the caller put there. The rows differ only in the text's marks.
TEST_F(HFSpeechMarks, OnlyMarksNamedByAPlaceFillIt) {
  // 22.05 kHz 16-bit mono: a character is 1323 samples, 2646 bytes.
  constexpr unsigned long long kChar = 2646;
  struct Row {
    std::wstring text;
    int xml, count;
    std::vector<unsigned long long> offsets;
  };
  const Row rows[] = {
      {L"<bookmark mark=\"1\"/>あ<bookmark mark=\"1\"/>い", 1, 1, {kUnset, 0, kUnset, kUnset, kUnset}},
      {L"あ<bookmark mark=\"01\"/>い<bookmark mark=\"5\"/>う<bookmark mark=\"-1\"/>え<bookmark mark=\"4\"/>お", 1, 1,
       {kUnset, kUnset, kUnset, kUnset, 4 * kChar}},
      {L"あ<bookmark mark=\"3a\"/>い<bookmark mark=\" 2\"/>う<bookmark mark=\"x\"/>え<bookmark mark=\"2\"/>お", 1, 1,
       {kUnset, kUnset, 4 * kChar, kUnset, kUnset}},
      {L"<bookmark mark=\"4\"/>あ<bookmark mark=\"0\"/>い", 1, 2, {kChar, kUnset, kUnset, kUnset, 0}},
      // Plain text: the markup is read out, and there are no marks.
      {L"<bookmark mark=\"0\"/>あ", 0, 0, {kUnset, kUnset, kUnset, kUnset, kUnset}},
  };
  const std::wstring path = probe::TempPath(L"marks-names.wav");
  for (const auto& row : rows) {
    const Marks m = RecordMarks(lib, path, row.text, 15, 0, row.xml);
    EXPECT_EQ(m.result, 1);
    EXPECT_EQ(m.count, row.count) << row.offsets[0];
    EXPECT_EQ(m.offsets, row.offsets);
  }
  // No array, no count, or no room: the recording is made all the same.
  const std::wstring text = L"<bookmark mark=\"0\"/>あい";
  int count = -1;
  EXPECT_EQ(lib.rec_marks(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 1, 15, nullptr, nullptr, 5, &count), 1);
  EXPECT_EQ(count, 0);
  unsigned long long one = kUnset;
  EXPECT_EQ(lib.rec_marks(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 1, 15, nullptr, &one, 1, nullptr), 1);
  EXPECT_EQ(one, 0u);
  one = kUnset;
  EXPECT_EQ(lib.rec_marks(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 1, 15, nullptr, &one, 0, &count), 1);
  EXPECT_EQ(one, kUnset);
  EXPECT_EQ(count, 0);
  EXPECT_NEAR(probe::Read(path).Seconds(), 0.22, 0.001);
  DeleteFileW(path.c_str());
}

// Stopped by its event: the marks reached before the stop are there, the others are not,
// and each one that is lies within what the file holds.
TEST_F(HFSpeechMarks, AStoppedRecordingTellsTheMarksItReached) {
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"20");
  scoped::KernelHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::wstring text;
  for (int k = 0; k < kSentences; ++k) text += Mark(k) + std::wstring(40, L'a');
  const std::wstring path = probe::TempPath(L"marks-stopped.wav");
  Marks m;
  std::atomic<bool> done{false};
  std::thread recorder([&] {
    m = RecordMarks(lib, path, text, 15, 0, 1, stop.get());
    done = true;
  });
  // The position counts the markup too, in proportion: 45% is past the third mark (40% of the
  // characters) and, at 20 ms a character, seconds before the fifth (80%).
  const int past_third = static_cast<int>(text.size()) * 45 / 100;
  while (lib.position() < past_third && !done) Sleep(10);
  SetEvent(stop.get());
  recorder.join();
  EXPECT_EQ(m.result, 2);
  ASSERT_GE(m.count, 3);
  ASSERT_LT(m.count, kSentences);
  const auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  for (int k = 0; k < kSentences; ++k) {
    if (k < m.count) {
      EXPECT_EQ(m.offsets[static_cast<size_t>(k)], static_cast<unsigned long long>(k) * 40 * 2646) << k;
      EXPECT_LE(m.offsets[static_cast<size_t>(k)], w.data_size) << k;
    } else {
      EXPECT_EQ(m.offsets[static_cast<size_t>(k)], kUnset) << k;
    }
  }
  DeleteFileW(path.c_str());
}

// Two recordings at once from two threads: each call gets the marks of its own text.
TEST_F(HFSpeechMarks, RecordingsSideBySideEachGetTheirOwnMarks) {
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"2");
  std::wstring short_text, long_text;
  for (int k = 0; k < kSentences; ++k) {
    short_text += Mark(k) + std::wstring(3, L'a');
    long_text += Mark(k) + std::wstring(9, L'b');
  }
  const std::wstring a = probe::TempPath(L"marks-a.wav"), b = probe::TempPath(L"marks-b.wav");
  Marks ma, mb;
  std::thread t1([&] { ma = RecordMarks(lib, a, short_text, 15, 0); });
  std::thread t2([&] { mb = RecordMarks(lib, b, long_text, 15, 1); });
  t1.join();
  t2.join();
  ASSERT_EQ(ma.count, kSentences);
  ASSERT_EQ(mb.count, kSentences);
  for (int k = 0; k < kSentences; ++k) {
    EXPECT_EQ(ma.offsets[static_cast<size_t>(k)], static_cast<unsigned long long>(k) * 3 * 2646) << k;
    EXPECT_EQ(mb.offsets[static_cast<size_t>(k)], static_cast<unsigned long long>(k) * 9 * 2646) << k;
  }
  DeleteFileW(a.c_str());
  DeleteFileW(b.c_str());
}

}  // namespace
