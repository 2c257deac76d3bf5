// The SAPI stand-in through COM, where HFSpeech's flat interface hides what is tested.
#include <initguid.h>

#include <windows.h>
#include <sapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoped_win.h"
#include "speech_library.h"
#include "wave_probe.h"

namespace {

constexpr GUID kWaveFormatExId = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

class StandIn : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(com.ok());
    ASSERT_EQ(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.put_void()), S_OK);
  }
  // A stream bound to a 16 kHz 16-bit mono file.
  scoped::ComPtr<ISpStream> Bind(const std::wstring& path) {
    scoped::ComPtr<ISpStream> s;
    EXPECT_EQ(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, s.put_void()), S_OK);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    EXPECT_EQ(s->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &kWaveFormatExId, &f, 0), S_OK);
    return s;
  }
  scoped::ComInit com;
  scoped::ComPtr<ISpVoice> voice;
};

TEST_F(StandIn, MissingOpenJTalkFailsTheSpeakInsteadOfHanging) {
  SetEnvironmentVariableW(L"RECITARA_OPEN_JTALK", L"/nonexistent/open_jtalk");
  std::wstring path = probe::TempPath(L"missing.wav");
  auto stream = Bind(path);
  ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
  ASSERT_EQ(voice->Speak(L"<voice required=\"Name=Open JTalk M001\">こんにちは。</voice>", SPF_IS_XML, nullptr) < 0, true);
  SetEnvironmentVariableW(L"RECITARA_OPEN_JTALK", nullptr);
  EXPECT_EQ(stream->Close(), S_OK);
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.data_size, 0u);
}

TEST_F(StandIn, StreamRefusesWhatItCannotWrite) {
  scoped::ComPtr<ISpStream> s;
  ASSERT_EQ(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, s.put_void()), S_OK);
  std::wstring path = probe::TempPath(L"refused.wav");
  DeleteFileW(path.c_str());
  GUID null_id{};
  EXPECT_TRUE(FAILED(s->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &null_id, nullptr, 0)));
  WAVEFORMATEX odd{WAVE_FORMAT_PCM, 3, 16000, 96000, 6, 16, 0};
  EXPECT_TRUE(FAILED(s->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &kWaveFormatExId, &odd, 0)));
  EXPECT_FALSE(probe::FileExists(path));
  EXPECT_TRUE(FAILED(s->Close()));
}

TEST_F(StandIn, ReleasingAStreamWithoutCloseStillFinishesTheFile) {
  std::wstring path = probe::TempPath(L"unclosed.wav");
  {
    auto stream = Bind(path);
    voice->SetOutput(stream.get(), TRUE);
    ASSERT_EQ(voice->Speak(L"ab", 0, nullptr), S_OK);
    voice->SetOutput(nullptr, TRUE);
  }
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.data_size, w.bytes.size() - 46);
  EXPECT_EQ(w.data_size, 2u * (2 * 960 + 1600));
}

TEST_F(StandIn, VoiceSettingsAndDefaultVoice) {
  USHORT volume = 0;
  LONG rate = 1;
  EXPECT_EQ(voice->GetVolume(&volume), S_OK);
  EXPECT_EQ(volume, 100);
  EXPECT_EQ(voice->SetVolume(101), E_INVALIDARG);
  EXPECT_EQ(voice->SetRate(-30), S_OK);
  EXPECT_EQ(voice->GetRate(&rate), S_OK);
  EXPECT_EQ(rate, -10);
  scoped::ComPtr<ISpObjectToken> token;
  ASSERT_EQ(voice->GetVoice(token.put()), S_OK);
  wchar_t* id = nullptr;
  ASSERT_EQ(token->GetId(&id), S_OK);
  EXPECT_NE(std::wstring(id).find(L"Recitara01ToneA"), std::wstring::npos);
  CoTaskMemFree(id);
  EXPECT_EQ(voice->WaitUntilDone(0), S_OK);
}

// ---- events ----

// A fetched bookmark: what a caller of GetEvents gets, with the name copied out and freed.
struct Bookmark {
  WORD id = 0, param_type = 0;
  ULONG stream = 0;
  ULONGLONG offset = 0;
  WPARAM value = 0;
  std::wstring name;
};

std::vector<Bookmark> TakeEvents(ISpVoice* voice, ULONG batch = 8) {
  std::vector<Bookmark> out;
  std::vector<SPEVENT> events(batch);
  for (;;) {
    ULONG got = 0;
    HRESULT hr = voice->GetEvents(batch, events.data(), &got);
    EXPECT_EQ(hr, got == batch ? S_OK : S_FALSE);
    for (ULONG i = 0; i < got; ++i) {
      Bookmark b{events[i].eEventId, events[i].elParamType, events[i].ulStreamNum, events[i].ullAudioStreamOffset,
                 events[i].wParam, L""};
      if (events[i].elParamType == SPET_LPARAM_IS_STRING) {
        b.name = reinterpret_cast<const wchar_t*>(events[i].lParam);
        CoTaskMemFree(reinterpret_cast<void*>(events[i].lParam));
      }
      out.push_back(b);
    }
    if (got < batch) return out;
  }
}

constexpr ULONGLONG kBookmarkInterest = SPFEI(SPEI_TTS_BOOKMARK);
// At 16 kHz, 16-bit mono: a tone character (60 ms), the gap after a segment (100 ms).
constexpr ULONGLONG kCharBytes = 960 * 2, kGapBytes = 1600 * 2;

// Each mark's offset is the number of bytes in the file's data before the sound that follows
// it: the tone voices make every one exact. A mark between sentences of one segment adds no
// gap; a mark that only white space follows in its segment comes after that segment's gap.
TEST_F(StandIn, BookmarksTellTheBytesWrittenBeforeTheSoundAfterThem) {
  std::wstring path = probe::TempPath(L"marks.wav");
  auto stream = Bind(path);
  ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
  ASSERT_EQ(voice->SetInterest(kBookmarkInterest, kBookmarkInterest), S_OK);
  const wchar_t* text =
      L"<bookmark mark=\"0\"/>あい。<bookmark mark=\"1\"/>う。\r\n<bookmark mark=\"2\"/>"
      L"<volume level=\"50\">えおか</volume><silence msec=\"200\"/><bookmark mark=\"3 three\"/>き"
      L"<bookmark mark=\"end\"/>";
  ULONG number = 0;
  ASSERT_EQ(voice->Speak(text, SPF_IS_XML, &number), S_OK);
  EXPECT_NE(number, 0u);
  SPEVENTSOURCEINFO info{};
  ASSERT_EQ(voice->GetInfo(&info), S_OK);
  EXPECT_EQ(info.ullQueuedInterest, kBookmarkInterest);
  EXPECT_EQ(info.ulCount, 5u);
  auto marks = TakeEvents(voice.get(), 2);
  ASSERT_EQ(stream->Close(), S_OK);
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);

  struct Expect { const wchar_t* name; WPARAM value; ULONGLONG offset; };
  const ULONGLONG first = 5 * kCharBytes + kGapBytes, second = 3 * kCharBytes + kGapBytes + 6400;
  const Expect expected[] = {{L"0", 0, 0},
                             {L"1", 1, 3 * kCharBytes},
                             {L"2", 2, first},
                             {L"3 three", 3, first + second},
                             {L"end", 0, first + second + kCharBytes + kGapBytes}};
  ASSERT_EQ(marks.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(marks[i].id, SPEI_TTS_BOOKMARK) << i;
    EXPECT_EQ(marks[i].param_type, SPET_LPARAM_IS_STRING) << i;
    EXPECT_EQ(marks[i].stream, number) << i;
    EXPECT_EQ(marks[i].name, expected[i].name) << i;
    EXPECT_EQ(marks[i].value, expected[i].value) << i;
    EXPECT_EQ(marks[i].offset, expected[i].offset) << i;
    EXPECT_EQ(marks[i].offset % w.block_align, 0u) << i;
  }
  EXPECT_EQ(marks[4].offset, w.data_size) << "a mark after everything is at the end of the data";
  // The sound really starts there: each run of tones begins at a mark.
  auto runs = probe::Runs(w.mono, w.rate);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].start * w.block_align, marks[0].offset);
  EXPECT_EQ(runs[1].start * w.block_align, marks[2].offset);
  EXPECT_EQ(runs[2].start * w.block_align, marks[3].offset);
  EXPECT_EQ(voice->GetInfo(&info), S_OK);
  EXPECT_EQ(info.ulCount, 0u) << "fetched events leave the queue";
}

// Offsets count from the output that was set: a second text to the same stream goes on from
// the first, a new output starts again at 0. The sound device counts its own bytes.
TEST_F(StandIn, BookmarkOffsetsCountFromTheOutputThatWasSet) {
  ASSERT_EQ(voice->SetInterest(kBookmarkInterest, kBookmarkInterest), S_OK);
  const wchar_t* text = L"あ<bookmark mark=\"1\"/>い";
  std::wstring path = probe::TempPath(L"marks-twice.wav");
  auto stream = Bind(path);
  ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
  ASSERT_EQ(voice->Speak(text, SPF_IS_XML, nullptr), S_OK);
  ASSERT_EQ(voice->Speak(text, SPF_IS_XML, nullptr), S_OK);
  auto again = Bind(probe::TempPath(L"marks-again.wav"));
  ASSERT_EQ(voice->SetOutput(again.get(), TRUE), S_OK);
  ASSERT_EQ(voice->Speak(text, SPF_IS_XML, nullptr), S_OK);
  {
    speechtest::ScopedEnv discard(L"RECITARA_SAPI_DEVICE", L"discard");
    ASSERT_EQ(voice->SetOutput(nullptr, TRUE), S_OK);
    ASSERT_EQ(voice->Speak(text, SPF_IS_XML, nullptr), S_OK);
  }
  auto marks = TakeEvents(voice.get());
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0].offset, kCharBytes);
  EXPECT_EQ(marks[1].offset, 3 * kCharBytes + kGapBytes);
  EXPECT_EQ(marks[2].offset, kCharBytes);
  EXPECT_EQ(marks[3].offset, 1323u * 2) << "a character at the device's 22.05 kHz, 16-bit mono";
  EXPECT_EQ(stream->Close(), S_OK);
  EXPECT_EQ(again->Close(), S_OK);
  DeleteFileW(path.c_str());
}

// As in SAPI: a voice queues nothing until asked, only what it was asked for, and refuses a
// queued interest that is not also an event interest.
TEST_F(StandIn, EventsAreQueuedOnlyForTheQueuedInterest) {
  struct Row { ULONGLONG events, queued; HRESULT set; size_t queued_marks; };
  const Row rows[] = {
      {0, 0, S_OK, 0},
      {SPFEI(SPEI_WORD_BOUNDARY), SPFEI(SPEI_WORD_BOUNDARY), S_OK, 0},
      {kBookmarkInterest, 0, S_OK, 0},
      {kBookmarkInterest | SPFEI(SPEI_WORD_BOUNDARY), kBookmarkInterest, S_OK, 1},
      {SPFEI(SPEI_WORD_BOUNDARY), kBookmarkInterest, E_INVALIDARG, 0},
  };
  std::wstring path = probe::TempPath(L"interest.wav");
  for (const auto& row : rows) {
    scoped::ComPtr<ISpVoice> v;
    ASSERT_EQ(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, v.put_void()), S_OK);
    if (row.events || row.queued) {
      EXPECT_EQ(v->SetInterest(row.events, row.queued), row.set) << row.queued;
    }
    auto stream = Bind(path);
    ASSERT_EQ(v->SetOutput(stream.get(), TRUE), S_OK);
    ASSERT_EQ(v->Speak(L"<bookmark mark=\"1\"/>あ", SPF_IS_XML, nullptr), S_OK);
    EXPECT_EQ(TakeEvents(v.get()).size(), row.queued_marks) << row.events << "/" << row.queued;
    // Plain text has no marks to report.
    ASSERT_EQ(v->Speak(L"<bookmark mark=\"1\"/>あ", SPF_IS_NOT_XML, nullptr), S_OK);
    EXPECT_TRUE(TakeEvents(v.get()).empty());
    EXPECT_EQ(stream->Close(), S_OK);
  }
  SPEVENT e{};
  EXPECT_EQ(voice->GetEvents(1, nullptr, nullptr), E_POINTER);
  ULONG got = 5;
  EXPECT_EQ(voice->GetEvents(1, &e, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  DeleteFileW(path.c_str());
}

// The Open JTalk voices report each mark where the audio of the text after it begins: the
// sentences are synthesised one by one, so a mark before sentence k is at the bytes of the
// sentences before it, each recorded alone.
TEST_F(StandIn, OpenJTalkBookmarksFallBetweenTheSentencesAudio) {
  const std::wstring sentences[] = {L"今日は良い天気です。", L"明日は雨が降るでしょう。", L"それでは、また。"};
  auto record = [&](const std::wstring& text, std::vector<Bookmark>* marks) {
    scoped::ComPtr<ISpVoice> v;
    EXPECT_EQ(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, v.put_void()), S_OK);
    EXPECT_EQ(v->SetInterest(kBookmarkInterest, kBookmarkInterest), S_OK);
    std::wstring path = probe::TempPath(L"jtalk-marks.wav");
    auto stream = Bind(path);
    EXPECT_EQ(v->SetOutput(stream.get(), TRUE), S_OK);
    EXPECT_EQ(v->Speak((L"<voice required=\"Name=Open JTalk M001\">" + text + L"</voice>").c_str(), SPF_IS_XML,
                       nullptr),
              S_OK);
    if (marks) *marks = TakeEvents(v.get());
    EXPECT_EQ(stream->Close(), S_OK);
    auto w = probe::Read(path);
    DeleteFileW(path.c_str());
    return w;
  };
  std::wstring marked;
  for (int k = 0; k < 3; ++k) marked += L"<bookmark mark=\"" + std::to_wstring(k) + L"\"/>" + sentences[k];
  std::vector<Bookmark> marks;
  auto whole = record(marked, &marks);
  ASSERT_TRUE(whole.ok);
  ASSERT_EQ(marks.size(), 3u);
  ULONGLONG before = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(marks[k].name, std::to_wstring(k));
    EXPECT_EQ(marks[k].offset, before) << k;
    EXPECT_EQ(marks[k].offset % whole.block_align, 0u) << k;
    auto alone = record(sentences[k], nullptr);
    ASSERT_TRUE(alone.ok);
    ASSERT_GT(alone.data_size, 0u);
    before += alone.data_size;
  }
  EXPECT_EQ(before, whole.data_size) << "the marks changed the audio";
  EXPECT_LT(marks[2].offset, whole.data_size);
}

}  // namespace
