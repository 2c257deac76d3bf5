// HFSpeech.dll through its exports, as the program uses it, against the SAPI stand-in and its
// test voices (400 Hz and 1600 Hz tones).
#include <windows.h>
#include <sapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <atomic>
#include <thread>
#include <tuple>
#include <cwctype>
#include <vector>

#include "hfspeech.h"
#include "scoped_win.h"
#include "speech_library.h"
#include "wave_probe.h"

namespace {

constexpr double kTone1 = 400, kTone2 = 1600, kHaruka = 800;

using speechtest::Library;
using speechtest::ScopedEnv;

struct Window {
  scoped::Window hwnd;
  explicit Window(const char* cls = "STATIC", DWORD style = WS_POPUP)
      : hwnd(CreateWindowExA(0, cls, "", style, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
};

std::vector<std::wstring> ComboTexts(HWND combo) {
  std::vector<std::wstring> out;
  LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::wstring t(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t.data()));
    t.resize(wcslen(t.c_str()));
    out.push_back(t);
  }
  return out;
}

// Releases the token references that GetVoiceSAPI hands to the box's owner.
void ReleaseTokens(HWND combo, LRESULT from = 0) {
  LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = from; i < n; ++i) {
    LRESULT data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
    if (data && data != CB_ERR) reinterpret_cast<IUnknown*>(data)->Release();
  }
}

const std::vector<std::wstring> kExpectedVoices = {
    L"Recitara Tone 1",     L"Recitara Tone 2",    L"Open JTalk M001",      L"Open JTalk M001 High",
    L"Microsoft Haruka Desktop - Japanese", L"Recitara Tone 411", L"Recitara Tone Default"};

// Samples of one tone run of n characters at rate r: n * 60 ms * 3^(-rate/10).
double ToneMs(size_t chars, int rate) { return static_cast<double>(chars) * 60.0 * std::pow(3.0, -rate / 10.0); }

probe::WaveFile Record(const Library& lib, const std::wstring& name, const std::wstring& text, int voice = 0,
                       int volume = 100, int rate = 0, int pitch = 0, int xml = 0, int code = 23, int file = 0) {
  std::wstring path = probe::TempPath(name);
  DeleteFileW(path.c_str());
  EXPECT_EQ(lib.rec(path.c_str(), text.c_str(), nullptr, voice, volume, rate, pitch, file, xml, 0, code), 1);
  return probe::Read(path);
}

class HFSpeech : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(lib.module) << "HFSpeech.dll not found on PATH"; }
  Library lib;
};

TEST_F(HFSpeech, ExportsItsNamesUndecorated) {
  auto base = reinterpret_cast<const uint8_t*>(lib.module.get());
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::set<std::string> found;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) found.insert(reinterpret_cast<const char*>(base + names[i]));
  std::set<std::string> expected = {"OpenSAPI", "CloseSAPI", "GetVoiceSAPI", "SetSAPI", "PlaySAPI",
                                    "PauseSAPI", "ResumeSAPI", "StopSAPI", "RecSAPI", "RecExSAPI",
                                    "RecMarksSAPI", "RecPositionSAPI", "RecPositionOfSAPI"};
  EXPECT_EQ(found, expected);
}

TEST_F(HFSpeech, HarukasDescriptionIsAResourceThatOnlyTheMuiLoaderResolves) {
  using MuiLoader = LONG(WINAPI*)(HKEY, LPCWSTR, LPWSTR, DWORD, LPDWORD, DWORD, LPCWSTR);
  auto load = reinterpret_cast<MuiLoader>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegLoadMUIStringW")));
  ASSERT_NE(load, nullptr);
  scoped::RegKey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Recitara05Haruka", 0,
                          KEY_QUERY_VALUE, key.put()),
            ERROR_SUCCESS);
  wchar_t buf[260] = {};
  LONG rc = load(key.get(), L"Description", buf, sizeof buf, nullptr, 1, nullptr);
  EXPECT_EQ(rc, ERROR_SUCCESS);
  EXPECT_STREQ(buf, L"Microsoft Haruka Desktop - Japanese");
  wchar_t raw[300] = {};
  DWORD bytes = sizeof raw;
  ASSERT_EQ(RegQueryValueExW(key.get(), L"Description", nullptr, nullptr, reinterpret_cast<BYTE*>(raw), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(raw[0], L'@');
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  GetVersionExA(&info);
  EXPECT_GE(info.dwMajorVersion, 6u);
}

TEST_F(HFSpeech, GetVoiceSapiListsVoicesInOrderAndSelectsTheFirstAdded) {
  lib.open();
  {
    Window box("COMBOBOX", WS_POPUP | CBS_DROPDOWNLIST);
    EXPECT_EQ(lib.get_voices(box.hwnd.get()), 1);
    // Wine's own token has no description and the nameless test token neither: left out.
    ASSERT_EQ(ComboTexts(box.hwnd.get()), kExpectedVoices);
    EXPECT_EQ(SendMessageW(box.hwnd.get(), CB_GETCURSEL, 0, 0), 0);
    // Every entry carries its token: an id naming its registry key.
    auto token = reinterpret_cast<ISpObjectToken*>(SendMessageW(box.hwnd.get(), CB_GETITEMDATA, 1, 0));
    ASSERT_NE(token, nullptr);
    wchar_t* id = nullptr;
    ASSERT_EQ(token->GetId(&id), S_OK);
    EXPECT_NE(std::wstring(id).find(L"\\Tokens\\Recitara02ToneB"), std::wstring::npos);
    CoTaskMemFree(id);
    ReleaseTokens(box.hwnd.get());
  }
  {
    Window box("COMBOBOX", WS_POPUP | CBS_DROPDOWNLIST);
    SendMessageW(box.hwnd.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"already here"));
    SendMessageW(box.hwnd.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"and here"));
    SendMessageW(box.hwnd.get(), CB_SETCURSEL, 1, 0);
    lib.get_voices(box.hwnd.get());
    auto texts = ComboTexts(box.hwnd.get());
    ASSERT_EQ(texts.size(), 2 + kExpectedVoices.size());
    EXPECT_EQ(texts[0], L"already here");
    EXPECT_EQ(texts[2], kExpectedVoices[0]);
    EXPECT_EQ(SendMessageW(box.hwnd.get(), CB_GETCURSEL, 0, 0), 2);
    ReleaseTokens(box.hwnd.get(), 2);
  }
  lib.close();
}

TEST_F(HFSpeech, GetVoiceSapiWithNoVoiceInstalledAddsNothingAndKeepsTheSelection) {
  // This process sees an empty machine hive: an empty key stands in for HKEY_LOCAL_MACHINE.
  scoped::RegKey empty;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Recitara\\Tests\\EmptyMachine", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, empty.put(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, empty.get()), ERROR_SUCCESS);
  lib.open();
  Window box("COMBOBOX", WS_POPUP | CBS_DROPDOWNLIST);
  SendMessageW(box.hwnd.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"mine"));
  SendMessageW(box.hwnd.get(), CB_SETCURSEL, 0, 0);
  lib.get_voices(box.hwnd.get());
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  lib.close();
  EXPECT_EQ(ComboTexts(box.hwnd.get()), std::vector<std::wstring>{L"mine"});
  EXPECT_EQ(SendMessageW(box.hwnd.get(), CB_GETCURSEL, 0, 0), 0);
}

// ---- speaking to the device, seen through the stand-in's log ----

class HFSpeechDevice : public HFSpeech {
protected:
  void SetUp() override {
    HFSpeech::SetUp();
    DeleteFileW(log_path.c_str());
    lib.open();
  }
  void TearDown() override {
    lib.close();
    DeleteFileW(log_path.c_str());
  }
  std::vector<std::string> Log() const { return probe::Lines(probe::ReadText(log_path)); }
  std::vector<std::string> Jobs() const {
    std::vector<std::string> out;
    for (auto& l : Log()) if (l.rfind("job=", 0) == 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> Pieces() const {
    std::vector<std::string> out;
    for (auto& l : Log()) if (l.rfind("piece ", 0) == 0) out.push_back(l);
    return out;
  }
  std::wstring log_path = probe::TempPath(L"device.log");
  ScopedEnv log{L"RECITARA_SAPI_LOG", log_path};
  Window owner;
};

TEST_F(HFSpeechDevice, PlayFlagTable) {
  std::wstring file = probe::TempPath(L"spoken.txt");
  const std::string markup = "<volume level=\"50\">abc</volume>";
  ASSERT_TRUE(probe::WriteBytes(file, markup));
  const std::wstring wmarkup(markup.begin(), markup.end());
  struct Case { int file, wait, xml; bool waits; size_t chars; };
  // The text begins with "<": without the XML flag it is still said as it stands (31
  // characters), which SAPI does only when told that it is no markup.
  const Case cases[] = {
      {0, 1, 1, true, 3},  {0, 0, 1, false, 3}, {0, 2, 1, false, 3}, {0, 1, 0, true, 31}, {0, 1, 2, true, 31},
      {0, 0, 0, false, 31}, {1, 1, 1, true, 3},  {1, 0, 1, true, 3},  {1, 0, 0, true, 31}, {5, 2, 2, true, 31},
  };
  lib.set(owner.hwnd.get(), 0, 100, 0, 0);
  // Slow tones make a call that does not wait return before its job is finished.
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"100");
  for (const auto& c : cases) {
    DeleteFileW(log_path.c_str());
    lib.play(c.file ? file.c_str() : wmarkup.c_str(), c.file, c.wait, c.xml);
    EXPECT_EQ(Jobs().size(), c.waits ? 1u : 0u) << c.file << c.wait << c.xml;
    lib.stop();
    // The stopped job reports when its worker lets go of it.
    for (int i = 0; i < 500 && Jobs().empty(); ++i) Sleep(10);
    if (c.waits) {
      auto pieces = Pieces();
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_NE(pieces[0].find("chars=" + std::to_string(c.chars) + " "), std::string::npos) << pieces[0];
      EXPECT_NE(pieces[0].find(c.chars == 3 ? "volume=50 " : "volume=100 "), std::string::npos) << pieces[0];
    }
  }
}

TEST_F(HFSpeechDevice, PitchOfSetSapiHoldsForLaterPlainText) {
  struct Step { int pitch; const char* expected; };
  const Step steps[] = {{5, "pitch=5 "}, {5, "pitch=5 "}, {0, "pitch=0 "}, {-3, "pitch=-3 "}};
  for (const auto& s : steps) {
    DeleteFileW(log_path.c_str());
    lib.set(owner.hwnd.get(), 1, 80, 2, s.pitch);
    lib.play(L"plain text", 0, 1, 0);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NE(pieces[0].find(s.expected), std::string::npos) << pieces[0];
    EXPECT_NE(pieces[0].find("volume=80 rate=2 "), std::string::npos) << pieces[0];
    EXPECT_NE(pieces[0].find("voice=Recitara Tone 2"), std::string::npos) << pieces[0];
  }
}

TEST_F(HFSpeechDevice, StopSilencesAtOnceAndDropsQueuedTexts) {
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"50");
  lib.set(owner.hwnd.get(), 0, 100, 0, 0);
  std::wstring long_text(200, L'a');  // ten seconds when slowed
  lib.play(long_text.c_str(), 0, 0, 0);
  lib.play(L"queued behind it", 0, 0, 0);
  Sleep(100);
  lib.stop();
  lib.play(L"x", 0, 1, 0);  // waits: only for itself once the others are gone
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("chars=200 "), std::string::npos);
  EXPECT_NE(jobs[0].find("result=stopped"), std::string::npos);
  EXPECT_NE(jobs[1].find("chars=1 "), std::string::npos);
  EXPECT_NE(jobs[1].find("result=done"), std::string::npos);
}

TEST_F(HFSpeechDevice, PauseHoldsTheVoiceUntilResumed) {
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"20");
  lib.set(owner.hwnd.get(), 0, 100, 0, 0);
  lib.play(L"abcd", 0, 0, 0);
  lib.pause();
  Sleep(300);  // longer than the whole text takes unpaused
  EXPECT_TRUE(Jobs().empty());
  lib.resume();
  lib.play(L"e", 0, 1, 0);
  EXPECT_EQ(Jobs().size(), 2u);
}

TEST_F(HFSpeechDevice, VoiceIndexThatNamesNoVoiceKeepsTheVoiceAndReturnsOne) {
  for (int index : {-1, 7, 1000}) {
    DeleteFileW(log_path.c_str());
    EXPECT_EQ(lib.set(owner.hwnd.get(), index, 100, 0, 0), 1);
    EXPECT_EQ(lib.play(L"abc", 0, 1, 0), 1);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NE(pieces[0].find("voice=Recitara Tone 1"), std::string::npos) << index;  // the default voice
  }
}

TEST(HFSpeechClosed, ExportsWithoutAVoiceDoNothingAndReturnOne) {
  Library lib;
  ASSERT_TRUE(lib.module);
  // Never opened: no voice, and COM not started by the library on this thread.
  EXPECT_EQ(lib.set(nullptr, 0, 100, 0, 0), 1);
  EXPECT_EQ(lib.play(L"abc", 0, 1, 0), 1);
  EXPECT_EQ(lib.pause(), 1);
  EXPECT_EQ(lib.resume(), 1);
  EXPECT_EQ(lib.stop(), 1);
  EXPECT_EQ(lib.close(), 1);
}

// ---- recording ----

TEST_F(HFSpeech, RecordsEveryFormatCodeWithItsHeader) {
  struct Row { int code; uint32_t rate; uint16_t bits, channels; };
  const Row rows[] = {{1, 8000, 8, 1},   {2, 8000, 8, 2},   {3, 8000, 16, 1},  {4, 8000, 16, 2},
                      {5, 11025, 8, 1},  {6, 11025, 8, 2},  {7, 11025, 16, 1}, {8, 11025, 16, 2},
                      {9, 16000, 8, 1},  {10, 16000, 8, 2}, {11, 16000, 16, 1}, {12, 16000, 16, 2},
                      {13, 22050, 8, 1}, {14, 22050, 8, 2}, {15, 22050, 16, 1}, {16, 22050, 16, 2},
                      {17, 44100, 8, 1}, {18, 44100, 8, 2}, {19, 44100, 16, 1}, {20, 44100, 16, 2},
                      {21, 48000, 8, 1}, {22, 48000, 8, 2}, {23, 48000, 16, 1}, {24, 48000, 16, 2}};
  for (const auto& r : rows) {
    auto w = Record(lib, L"code.wav", L"あいう", 0, 100, 0, 0, 0, r.code);
    ASSERT_TRUE(w.ok) << r.code;
    const uint16_t align = static_cast<uint16_t>(r.channels * r.bits / 8);
    EXPECT_EQ(w.tag, 1) << r.code;
    EXPECT_EQ(w.fmt_size, 18u) << r.code;
    EXPECT_EQ(w.extra, 0) << r.code;
    EXPECT_EQ(w.rate, r.rate) << r.code;
    EXPECT_EQ(w.bits, r.bits) << r.code;
    EXPECT_EQ(w.channels, r.channels) << r.code;
    EXPECT_EQ(w.block_align, align) << r.code;
    EXPECT_EQ(w.bytes_per_second, r.rate * align) << r.code;
    EXPECT_EQ(w.riff_size, w.bytes.size() - 8) << r.code;
    EXPECT_EQ(w.data_size, w.bytes.size() - 46) << r.code;
    // Three characters of 60 ms, then 100 ms of silence.
    size_t expected = 3 * static_cast<size_t>(std::llround(0.06 * r.rate)) + static_cast<size_t>(std::llround(0.1 * r.rate));
    EXPECT_EQ(w.data_size, expected * align) << r.code;
    auto runs = probe::Runs(w.mono, w.rate);
    ASSERT_EQ(runs.size(), 1u) << r.code;
    EXPECT_NEAR(runs[0].hz, kTone1, 4) << r.code;
    if (r.channels == 2) {  // both channels carry the voice
      EXPECT_EQ(std::memcmp(&w.bytes[46 + align * 100], &w.bytes[46 + align * 100 + align / 2], align / 2), 0);
    }
  }
}

TEST(HFSpeechFormat, CodesOutsideTheTableKeepTheLastFormatOrHaveNone) {
  std::wstring path = probe::TempPath(L"carried.wav");
  {
    Library lib;  // freshly loaded: no format yet
    DeleteFileW(path.c_str());
    EXPECT_EQ(lib.rec(path.c_str(), L"abc", nullptr, 0, 100, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(probe::FileExists(path)) << "a recording without a format touches no file";
    lib.rec(path.c_str(), L"abc", nullptr, 0, 100, 0, 0, 0, 0, 0, 7);
    EXPECT_EQ(probe::Read(path).rate, 11025u);
    for (int code : {0, 25, -3}) {
      DeleteFileW(path.c_str());
      lib.rec(path.c_str(), L"abc", nullptr, 0, 100, 0, 0, 0, 0, 0, code);
      auto w = probe::Read(path);
      EXPECT_EQ(w.rate, 11025u) << code;
      EXPECT_EQ(w.bits, 16) << code;
      EXPECT_EQ(w.channels, 1) << code;
    }
  }
  Library again;  // unloading forgot the format
  DeleteFileW(path.c_str());
  again.rec(path.c_str(), L"abc", nullptr, 0, 100, 0, 0, 0, 0, 0, 25);
  EXPECT_FALSE(probe::FileExists(path));
}

TEST_F(HFSpeech, ExistingFileIsReplacedNeverAppended) {
  std::wstring path = probe::TempPath(L"replace.wav");
  ASSERT_TRUE(probe::WriteBytes(path, std::string(200000, 'x')));
  lib.rec(path.c_str(), L"a", nullptr, 0, 100, 0, 0, 0, 0, 0, 3);
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.bytes.size(), 46u + 2 * (480 + 800));
}

TEST_F(HFSpeech, AbortWithNothingHeldTouchesNoFileAndLeavesTheCallersComAlone) {
  std::wstring path = probe::TempPath(L"abort.wav");
  ASSERT_TRUE(probe::WriteBytes(path, "keep me"));
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  EXPECT_EQ(lib.rec(path.c_str(), L"", nullptr, 0, 100, 0, 0, 0, 0, 1, 7), 1);
  EXPECT_EQ(probe::ReadText(path), "keep me");
  // Still initialised: a second initialisation answers S_FALSE, not S_OK.
  HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(again, S_FALSE);
  if (SUCCEEDED(again)) CoUninitialize();
  CoUninitialize();
}

TEST_F(HFSpeech, OverlappingRecordingsEachWriteTheirWholeFile) {
  // A preview may run while a job records: neither call may tear down the other's objects.
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"5");
  std::wstring a = probe::TempPath(L"overlap-a.wav"), b = probe::TempPath(L"overlap-b.wav");
  std::wstring text(40, L'a');
  std::thread t1([&] { lib.rec(a.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 0, 23); });
  std::thread t2([&] { lib.rec(b.c_str(), text.c_str(), nullptr, 1, 100, 0, 0, 0, 0, 0, 23); });
  t1.join();
  t2.join();
  for (auto [path, hz] : {std::pair{a, kTone1}, std::pair{b, kTone2}}) {
    auto w = probe::Read(path);
    ASSERT_TRUE(w.ok);
    auto runs = probe::Runs(w.mono, w.rate);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].hz, hz, hz * 0.01);
    EXPECT_NEAR(runs[0].Ms(w.rate), ToneMs(40, 0), 1);
  }
}

// While RecSAPI records, another thread can ask how far the voice has got in the text: the
// position only grows, stays within the text, and is -1 when no recording runs.
TEST_F(HFSpeech, RecordingPositionGrowsWhileATextIsRecorded) {
  ASSERT_NE(lib.position, nullptr);
  EXPECT_EQ(lib.position(), -1);
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"20");
  const std::wstring path = probe::TempPath(L"position.wav");
  const std::wstring text(100, L'a');  // two seconds of real time
  std::atomic<bool> done{false};
  std::thread recorder([&] {
    lib.rec(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 0, 7);
    done = true;
  });
  std::vector<int> seen;
  while (!done) {
    const int at = lib.position();
    if (at >= 0 && (seen.empty() || seen.back() != at)) seen.push_back(at);
    Sleep(50);
  }
  recorder.join();
  EXPECT_EQ(lib.position(), -1);
  ASSERT_GE(seen.size(), 3u) << "the position moved on while the text was spoken";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LE(seen.back(), 100);
  EXPECT_GT(seen.back(), 50);
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  // At 11.025 kHz a character's samples round: 100 of them may be a few ms off.
  EXPECT_NEAR(probe::Runs(w.mono, w.rate)[0].Ms(w.rate), ToneMs(100, 0), 10) << "the whole text is in the file";
}

// Two recordings at once from two threads: each path tells its own recording's position,
// which only grows and stays within its own text, and -1 as soon as that recording has ended
// while the other goes on. RecPositionSAPI keeps telling the older one.
TEST_F(HFSpeech, RecordingPositionOfAPathTellsThatRecordingAlone) {
  ASSERT_NE(lib.position_of, nullptr);
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"20");
  const std::wstring a = probe::TempPath(L"position-of-a.wav"), b = probe::TempPath(L"position-of-b.wav");
  const std::wstring nowhere = probe::TempPath(L"position-of-none.wav");
  EXPECT_EQ(lib.position_of(a.c_str()), -1) << "before it starts";
  EXPECT_EQ(lib.position_of(nullptr), -1);
  const std::wstring long_text(150, L'a'), short_text(40, L'a');  // three seconds and less than one
  std::atomic<bool> a_done{false}, b_done{false};
  std::thread first([&] {
    lib.rec_ex(a.c_str(), long_text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 7, nullptr);
    a_done = true;
  });
  while (lib.position_of(a.c_str()) < 30 && !a_done) Sleep(10);
  std::thread second([&] {
    lib.rec_ex(b.c_str(), short_text.c_str(), nullptr, 1, 100, 0, 0, 0, 0, 7, nullptr);
    b_done = true;
  });
  std::wstring a_other_case = a;
  std::transform(a_other_case.begin(), a_other_case.end(), a_other_case.begin(), towupper);
  std::vector<int> seen_a, seen_b;
  bool b_seen_running = false, b_gone_while_a_runs = false, case_ignored = false, oldest_is_a = true;
  while (!a_done) {
    const bool b_finished = b_done;
    const int at_a = lib.position_of(a.c_str()), at_b = lib.position_of(b.c_str());
    if (at_a >= 0) seen_a.push_back(at_a);
    if (at_b >= 0) {
      b_seen_running = true;
      seen_b.push_back(at_b);
      // The older recording is further on: the two positions are not one shared figure.
      if (at_a >= 0 && at_b >= at_a) oldest_is_a = false;
    }
    if (b_finished && !a_done) b_gone_while_a_runs = b_gone_while_a_runs || (at_b == -1 && at_a >= 0);
    if (lib.position_of(a_other_case.c_str()) >= 0) case_ignored = true;
    const int oldest = lib.position();
    if (oldest >= 0 && at_b >= 0 && oldest < at_b) oldest_is_a = false;
    EXPECT_EQ(lib.position_of(nowhere.c_str()), -1);
    Sleep(20);
  }
  first.join();
  second.join();
  EXPECT_TRUE(b_seen_running);
  EXPECT_TRUE(b_gone_while_a_runs) << "the short recording ended first and its path then told -1";
  EXPECT_TRUE(case_ignored) << "the path is a file name, compared ignoring case";
  EXPECT_TRUE(oldest_is_a);
  for (const std::vector<int>* seen : {&seen_a, &seen_b}) {
    ASSERT_GE(seen->size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen->begin(), seen->end()));
  }
  EXPECT_LE(seen_b.back(), 40);
  EXPECT_LE(seen_a.back(), 150);
  EXPECT_GT(seen_a.back(), 40) << "the long recording's own position, past the short text's end";
  EXPECT_EQ(lib.position_of(a.c_str()), -1);
  EXPECT_EQ(lib.position_of(b.c_str()), -1);
  for (auto [path, hz, chars] : {std::tuple{a, kTone1, 150}, std::tuple{b, kTone2, 40}}) {
    auto w = probe::Read(path);
    ASSERT_TRUE(w.ok);
    auto runs = probe::Runs(w.mono, w.rate);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].hz, hz, hz * 0.01);
    EXPECT_NEAR(runs[0].Ms(w.rate), ToneMs(static_cast<size_t>(chars), 0), 15) << "each file whole";
    DeleteFileW(path.c_str());
  }
}

// RecExSAPI records as RecSAPI does and says how it ended. A stop event signalled while the
// voice speaks purges it: the call returns long before the text could have been spoken, the
// stand-in tells of the purge and of a job that stopped, and the file holds the part spoken.
TEST_F(HFSpeech, RecordingWithAStopEventEndsAtOnceWhenItIsSignalled) {
  ASSERT_NE(lib.rec_ex, nullptr);
  const std::wstring log_path = probe::TempPath(L"stop.log");
  DeleteFileW(log_path.c_str());
  ScopedEnv log(L"RECITARA_SAPI_LOG", log_path);
  scoped::KernelHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const std::wstring path = probe::TempPath(L"stopped.wav");

  // Not signalled: the whole text, result 1.
  EXPECT_EQ(lib.rec_ex(path.c_str(), L"abcde", nullptr, 0, 100, 0, 0, 0, 0, 7, stop.get()), 1);
  auto whole = probe::Read(path);
  ASSERT_TRUE(whole.ok);
  EXPECT_NEAR(probe::Runs(whole.mono, whole.rate)[0].Ms(whole.rate), ToneMs(5, 0), 5);

  // 1000 characters at 50 ms each would take 50 s; the event is set once a few are in.
  ScopedEnv slow(L"RECITARA_TONE_SLOW_MS", L"50");
  const std::wstring text(1000, L'a');
  DeleteFileW(log_path.c_str());
  std::atomic<int> result{-1};
  std::thread recorder([&] { result = lib.rec_ex(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 7, stop.get()); });
  while (lib.position() < 10 && result == -1) Sleep(10);
  SetEvent(stop.get());
  recorder.join();
  EXPECT_EQ(result, 2);
  EXPECT_EQ(lib.position(), -1);
  const std::vector<std::string> lines = probe::Lines(probe::ReadText(log_path));
  ASSERT_EQ(lines.size(), 3u) << "the purge, then the piece and the job as the job ends";
  EXPECT_EQ(lines[0].rfind("purge speaking=", 0), 0u) << lines[0];
  EXPECT_NE(lines[2].find("result=stopped"), std::string::npos) << lines[2];
  auto part = probe::Read(path);
  ASSERT_TRUE(part.ok) << "the file is closed with what was spoken";
  const double ms = part.Seconds() * 1000;
  EXPECT_GE(ms, ToneMs(10, 0) - 5);
  EXPECT_LT(ms, ToneMs(200, 0)) << "the voice went on after the stop";

  // Already signalled: nothing of the text is waited for.
  EXPECT_EQ(lib.rec_ex(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 7, stop.get()), 2);
  DeleteFileW(path.c_str());
  DeleteFileW(log_path.c_str());
}

// A stream that refuses to grow (a full disk, the size a wave file can hold) ends the text
// early: RecExSAPI says so with 0 and the file keeps what was written; RecSAPI still
// answers 1, as it always has.
TEST_F(HFSpeech, RecordingThatCouldNotBeWrittenWholeSaysSo) {
  ASSERT_NE(lib.rec_ex, nullptr);
  const std::wstring path = probe::TempPath(L"full.wav");
  const std::wstring text(100, L'a');  // 6 s: 132,300 bytes at 11.025 kHz mono
  EXPECT_EQ(lib.rec_ex(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 7, nullptr), 1);
  ScopedEnv full(L"RECITARA_SAPI_STREAM_LIMIT", L"50000");
  EXPECT_EQ(lib.rec_ex(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 7, nullptr), 0);
  auto part = probe::Read(path);
  ASSERT_TRUE(part.ok);
  EXPECT_GT(part.Seconds(), 1.0);
  EXPECT_LE(part.Seconds(), 50000.0 / 22050);
  EXPECT_EQ(lib.rec(path.c_str(), text.c_str(), nullptr, 0, 100, 0, 0, 0, 0, 0, 7), 1);
  // No file at all (a folder that does not exist): nothing could be written.
  EXPECT_EQ(lib.rec_ex(probe::TempPath(L"no-such-folder\\x.wav").c_str(), L"abc", nullptr, 0, 100, 0, 0, 0, 0, 7,
                       nullptr),
            0);
  DeleteFileW(path.c_str());
}

TEST_F(HFSpeech, VoiceSwitchInMarkupPutsTheSecondVoiceAtItsPlace) {
  const std::wstring text =
      L"あいう<voice required=\"Name=Recitara Tone 2\"><volume level=\"50\"><rate absspeed=\"0\">"
      L"<pitch absmiddle=\"0\">えお</pitch></rate></volume></voice>か"
      L"<voice required=\"Name=Microsoft Haruka Desktop\">き</voice>";
  auto w = Record(lib, L"switch.wav", text, 0, 100, 0, 0, 1);
  ASSERT_TRUE(w.ok);
  auto runs = probe::Runs(w.mono, w.rate);
  ASSERT_EQ(runs.size(), 4u);
  struct Expect { double hz, peak, start_ms, ms; };
  const Expect expected[] = {{kTone1, 0.5, 0, 180}, {kTone2, 0.25, 280, 120}, {kTone1, 0.5, 500, 60}, {kHaruka, 0.5, 660, 60}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(runs[i].hz, expected[i].hz, expected[i].hz * 0.01) << i;
    EXPECT_NEAR(runs[i].peak, expected[i].peak, 0.01) << i;
    EXPECT_NEAR(runs[i].StartMs(w.rate), expected[i].start_ms, 1) << i;
    EXPECT_NEAR(runs[i].Ms(w.rate), expected[i].ms, 1) << i;
  }
  // With XML flag 2 the markup is read out as text: one run, one tone per character.
  auto plain = Record(lib, L"switch-plain.wav", text, 0, 100, 0, 0, 2);
  auto plain_runs = probe::Runs(plain.mono, plain.rate);
  ASSERT_EQ(plain_runs.size(), 1u);
  const size_t spaces = static_cast<size_t>(std::count(text.begin(), text.end(), L' '));
  EXPECT_NEAR(plain_runs[0].Ms(plain.rate), ToneMs(text.size() - spaces, 0), 1);  // spaces are silent
}

TEST_F(HFSpeech, VolumeRateAndPitchAreApplied) {
  struct Case { int voice, volume, rate, pitch; double hz; };
  const Case cases[] = {
      {0, 100, 0, 0, kTone1},   {0, 50, 0, 0, kTone1},   {0, 10, 0, 0, kTone1},
      {0, 100, 10, 0, kTone1},  {0, 100, -10, 0, kTone1}, {0, 100, 5, 0, kTone1},
      {0, 100, 0, 5, kTone1 * std::pow(2.0, 5 / 12.0)}, {0, 100, 0, -10, kTone1 * std::pow(2.0, -10 / 12.0)},
      {1, 60, -4, 3, kTone2 * std::pow(2.0, 3 / 12.0)},
  };
  for (const auto& c : cases) {
    auto w = Record(lib, L"settings.wav", L"あいうえお", c.voice, c.volume, c.rate, c.pitch);
    auto runs = probe::Runs(w.mono, w.rate);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].hz, c.hz, c.hz * 0.01) << c.volume << "," << c.rate << "," << c.pitch;
    EXPECT_NEAR(runs[0].peak, 0.5 * c.volume / 100.0, 0.005) << c.volume;
    EXPECT_NEAR(runs[0].Ms(w.rate), ToneMs(5, c.rate), 1) << c.rate;
  }
  // A volume that SAPI refuses leaves the voice's full volume.
  auto loud = Record(lib, L"settings.wav", L"あ", 0, -5);
  EXPECT_NEAR(probe::Runs(loud.mono, loud.rate).at(0).peak, 0.5, 0.005);
}

TEST_F(HFSpeech, RecordsTheContentOfANamedFile) {
  std::wstring text = probe::TempPath(L"source.txt");
  ASSERT_TRUE(probe::WriteBytes(text, "\xEF\xBB\xBF" "ab<voice required=\"Name=Recitara Tone 2\">c</voice>"));
  auto w = Record(lib, L"from-file.wav", text, 0, 100, 0, 0, 1, 23, 1);
  auto runs = probe::Runs(w.mono, w.rate);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs[1].hz, kTone2, 16);
}

TEST_F(HFSpeech, UnwritablePathReturnsOneAndSpeaksNothing) {
  std::wstring log_path = probe::TempPath(L"unwritable.log");
  DeleteFileW(log_path.c_str());
  ScopedEnv log(L"RECITARA_SAPI_LOG", log_path);
  std::wstring path = probe::TempPath(L"no-such-folder\\x.wav");
  EXPECT_EQ(lib.rec(path.c_str(), L"abc", nullptr, 0, 100, 0, 0, 0, 0, 0, 7), 1);
  EXPECT_FALSE(probe::FileExists(path));
  EXPECT_EQ(probe::ReadText(log_path), "") << "nothing may go to the speakers instead";
}

TEST_F(HFSpeech, OpenJTalkRecordsRealSpeech) {
  const std::wstring text = L"今日は良い天気です。明日は雨が降るでしょう。\r\nそれでは、また会いましょう。";
  auto low = Record(lib, L"jtalk.wav", text, 2, 100, 0, 0, 0, 15);
  ASSERT_TRUE(low.ok);
  EXPECT_EQ(low.rate, 22050u);
  EXPECT_GT(low.Seconds(), 3.0);   // three sentences of speech
  EXPECT_LT(low.Seconds(), 15.0);
  EXPECT_GT(probe::Rms(low.mono), 0.01);
  // Every sentence is there: the audio of each piece follows the one before.
  EXPECT_GE(probe::Runs(low.mono, low.rate).size(), 3u);
  // The second voice sounds different, and a faster rate is shorter.
  auto high = Record(lib, L"jtalk-high.wav", text, 3, 100, 0, 0, 0, 15);
  EXPECT_NE(high.bytes, low.bytes);
  auto fast = Record(lib, L"jtalk-fast.wav", text, 2, 100, 10, 0, 0, 15);
  EXPECT_LT(fast.Seconds(), low.Seconds() * 0.6);
}

}  // namespace
