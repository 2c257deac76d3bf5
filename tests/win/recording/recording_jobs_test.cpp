// Recording jobs and voice previews through the real main window, the real RecDialog, HFSpeech
// with the SAPI stand-in's tone voices, and the converter HFAudio (real, absent, or failing).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "feedback/spoken_feedback.h"
#include "hfaudio_core.h"
#include "lists/text_list.h"
#include "lists_fixture.h"
#include "recording/recording_jobs.h"
#include "recording/voice_preview.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "test_files.h"
#include "win_text.h"
#include "window_class.h"
#include "app_state.h"

namespace {

using namespace liststest;

const std::string kData = "c:\\ProgramData\\Harrowfen\\Recitara";
const std::string kDictionaryFile = kData + "\\dictionary.txt";
const char kOpenCaption[] = "テキストファイルを開く";
const char kRecCaption[] = "テキスト録音中";
const char kEmptyListText[] = "録音するテキストファイルをリストに登録して下さい";
const char kNoClipboardText[] = "クリップボードにテキストデータが無いため、録音することができません。";
const char kNoConverterText[] =
    "MP3変換プログラム（HFAudio\\HFAudio.exe）が見つかりません。録音はWAVファイルのまま残しました。";

// ---- files ----

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::string& path) { return testfiles::ReadWholeFile(path); }

std::vector<std::string> Recordings() {
  std::vector<std::string> names;
  for (const char* pattern : {"\\*.wav", "\\*.mp3"}) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((kData + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do names.emplace_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return names;
}

struct Wave {
  hfaudio::WavInfo info;
  std::string bytes;
  std::vector<double> Mono() const {
    std::vector<double> out;
    for (std::uint64_t at = info.dataOffset; at + info.blockAlign <= info.dataOffset + info.dataSize;
         at += info.blockAlign) {
      const auto lo = static_cast<unsigned char>(bytes[static_cast<size_t>(at)]);
      const auto hi = static_cast<signed char>(bytes[static_cast<size_t>(at) + 1]);
      out.push_back((hi * 256 + lo) / 32768.0);
    }
    return out;
  }
};

bool ReadWave(const std::string& path, Wave& wave) {
  wave.bytes = ReadAll(path);
  std::string error;
  auto info = hfaudio::ParseWavHeader(wave.bytes, wave.bytes.size(), error);
  if (!info) return false;
  wave.info = *info;
  return true;
}

// The tone frequency of each sounding stretch, in order, by counting zero crossings.
std::vector<double> ToneRuns(const Wave& wave) {
  const std::vector<double> s = wave.Mono();
  const double rate = wave.info.sampleRate;
  std::vector<double> runs;
  size_t i = 0;
  const size_t quiet = static_cast<size_t>(rate * 0.03);
  while (i < s.size()) {
    while (i < s.size() && std::fabs(s[i]) < 0.01) ++i;
    if (i >= s.size()) break;
    size_t start = i, last = i, crossings = 0;
    for (; i < s.size() && i - last < quiet; ++i) {
      if (std::fabs(s[i]) >= 0.01) last = i;
      if (i > start && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    const double seconds = static_cast<double>(last - start + 1) / rate;
    if (seconds > 0.02) runs.push_back(static_cast<double>(crossings) / 2.0 / seconds);
  }
  return runs;
}

void WriteSjis(const std::string& path, const std::string& sjis) { WriteFile(path, sjis); }

std::string Convert(const std::string& sjis, UINT codePage, bool bom = false) {
  const std::wstring w = wintext::WideFrom(932, sjis).value_or(std::wstring());
  if (codePage == 1200) {
    std::string out = bom ? "\xFF\xFE" : "";
    out.append(reinterpret_cast<const char*>(w.data()), w.size() * 2);
    return out;
  }
  return wintext::BytesFrom(codePage, w).value_or(std::string());
}

// ---- the program's state ----

int FindItem(HWND combo, const char* text) {
  return static_cast<int>(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}
void Select(HWND combo, int position) { SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(position), 0); }

std::string TestFolder(const std::string& name) {
  const std::string folder = TempRoot() + "\\rec-" + name;
  MakeFolder(folder);
  return folder;
}

void RegisterFiles(const std::string& folder, const std::vector<std::string>& names) {
  std::string typed;
  for (const std::string& n : names) typed += "\"" + n + "\" ";
  RunAnswering([] { Command(CMD_REGISTER_TEXT_FILES); },
               {{kOpenCaption, [folder](HWND d) { TypeFileNameAndConfirm(d, folder); }},
                {kOpenCaption, [typed](HWND d) { TypeFileNameAndConfirm(d, typed); }}});
}

// The same text as Shift_JIS, EUC-JP, UTF-8, UTF-16 with a byte-order mark and rich text,
// registered in that order. The RTF holds the text as \'hh escapes of its Shift_JIS bytes.
void RegisterInEveryEncoding(const std::string& folder, const std::string& sjis) {
  WriteSjis(folder + "\\sjis.txt", sjis);
  WriteFile(folder + "\\euc.txt", Convert(sjis, 20932));
  WriteFile(folder + "\\utf8.txt", Convert(sjis, CP_UTF8));
  WriteFile(folder + "\\utf16.txt", Convert(sjis, 1200, true));
  std::string rtf = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 MS Gothic;}}\\f0 ";
  char hex[8];
  for (unsigned char c : sjis) {
    std::snprintf(hex, sizeof hex, "\\'%02x", c);
    rtf += hex;
  }
  WriteFile(folder + "\\rich.rtf", rtf + "\\par}");
  RegisterFiles(folder, {"sjis.txt", "euc.txt", "utf8.txt", "utf16.txt", "rich.rtf"});
}

// A program folder whose HFAudio\HFAudio.exe is the given program, or none.
std::string ProgramFolderWith(const std::string& name, const char* converter) {
  const std::string folder = TestFolder("prog-" + name);
  MakeFolder(folder + "\\HFAudio");
  DeleteFileA((folder + "\\HFAudio\\HFAudio.exe").c_str());
  if (converter) CopyFileA(converter, (folder + "\\HFAudio\\HFAudio.exe").c_str(), FALSE);
  return folder;
}

// ---- running a job ----

struct JobRun {
  std::vector<std::string> messages;  // texts of the message boxes, answered with OK
  bool dialogSeen = false;
  std::string titleAfterCancel;
};

struct DialogSearch {
  const char* caption;
  HWND found;
};

BOOL CALLBACK FindOwnDialogProc(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<DialogSearch*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Only dialogs are asked for their text: a window of a thread that pumps no messages
  // would never answer.
  if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || testwindows::ClassOf(w) != "#32770") return TRUE;
  char text[256] = {};
  GetWindowTextA(w, text, sizeof text);
  if (!f->caption || f->caption == std::string(text)) {
    f->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindOwnDialog(const char* caption) {
  DialogSearch find{caption, nullptr};
  EnumWindows(FindOwnDialogProc, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

BOOL CALLBACK LongestStaticProc(HWND c, LPARAM p) {
  if (_stricmp(testwindows::ClassOf(c).c_str(), "Static") == 0) {
    char text[1024] = {};
    GetWindowTextA(c, text, sizeof text);
    auto* out = reinterpret_cast<std::string*>(p);
    if (std::string(text).size() > out->size()) *out = text;
  }
  return TRUE;
}

std::string LongestStatic(HWND dialog) {
  std::string best;
  EnumChildWindows(dialog, LongestStaticProc, reinterpret_cast<LPARAM>(&best));
  return best;
}

// Runs a command on this thread. A helper answers message boxes with OK and, when
// `whileRecording` is given, calls it with RecDialog once the dialog is up.
JobRun RunJob(int command, const std::function<void(HWND)>& whileRecording = {}) {
  JobRun run;
  std::atomic<bool> finished{false};
  std::thread helper([&] {
    bool acted = false;
    while (!finished) {
      if (HWND rec = FindOwnDialog(kRecCaption)) {
        run.dialogSeen = true;
        if (whileRecording && !acted) {
          acted = true;
          whileRecording(rec);
          char title[128] = {};
          GetWindowTextA(rec, title, sizeof title);
          run.titleAfterCancel = title;
        }
      }
      if (HWND box = FindOwnDialog("Recitara")) {
        Sleep(100);
        run.messages.push_back(LongestStatic(box));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        Sleep(300);
      }
      Sleep(10);
    }
  });
  Command(command);
  finished = true;
  helper.join();
  Pump();
  return run;
}

void Cancel(HWND rec) {
  SendMessageA(rec, WM_COMMAND, IDCANCEL, 0);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (done()) return true;
    Sleep(5);
  }
  return done();
}

// Time-stamped names hold full-width characters. Under Wine they can be stored only when the
// host has the ja_JP.UTF-8 locale that the Windows side's code page 932 comes from.
bool JapaneseNamesWork() {
  const std::string probe = kData + "\\Temp\\\x81\x69probe.tmp";  // （probe.tmp
  HANDLE f = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  DeleteFileA(probe.c_str());
  return true;
}
// scripts/setup makes that locale, so its absence is a broken environment, not a reason to skip.
#define REQUIRE_JAPANESE_NAMES()                                                                        \
  if (!JapaneseNamesWork())                                                                             \
  FAIL() << "this Wine environment cannot store Japanese file names: the host lacks the "               \
            "ja_JP.UTF-8 locale (scripts/setup generates it)"

void PutOnClipboard(const std::string& sjis) {
  ASSERT_TRUE(OpenClipboard(MainWindow));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sjis.size() + 1);
  memcpy(GlobalLock(block), sjis.c_str(), sjis.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

class RecordingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    EnsureMainWindow();
    // The paths the build gives are Unix paths; the prefix sees them under Z:.
    realConverter = std::string("Z:") + RECITARA_HFAUDIO;
    fakeConverter = std::string("Z:") + RECITARA_FAKE_CONVERTER;
    for (char& c : realConverter) if (c == '/') c = '\\';
    for (char& c : fakeConverter) if (c == '/') c = '\\';
  }
  void SetUp() override {
    EmptyTextList();
    RemoveFiles(kData, "*.wav");
    RemoveFiles(kData, "*.mp3");
    RemoveFiles(kData + "\\Temp", "*.wav");
    DeleteFileA(kDictionaryFile.c_str());
    SetEnvironmentVariableA("RECITARA_TONE_SLOW_MS", nullptr);
    SetEnvironmentVariableA("RECITARA_FAKE_CONVERTER", nullptr);
    tone1 = FindItem(Voice1NameCombo, "Recitara Tone 1");
    tone2 = FindItem(Voice2NameCombo, "Recitara Tone 2");
    // Without a voice list the speech library's default voice speaks: the first tone voice.
    if (tone1 >= 0) Select(Voice1NameCombo, tone1);
    if (tone2 >= 0) Select(Voice2NameCombo, tone2);
    for (HWND c : {Voice1VolumeCombo, Voice2VolumeCombo}) Select(c, 20);
    for (HWND c : {Voice1RateCombo, Voice1PitchCombo, Voice2RateCombo, Voice2PitchCombo}) Select(c, 10);
    Select(Voice2UseCombo, 0);
    Select(QualityCombo, 0);
    Select(CharCodeCombo, 0);
    RemoveRecordedEntries = 0;
    AozoraCleanup = 1;
    AozoraRubyBase = 0;
    RecordingSplit = 0;
    RecordingForm = 0;
    // One track at a time unless a test asks for more: what the machine has would make the
    // jobs' order and their progress lines differ from one machine to the next.
    RecordingWorkers = 1;
    // Every test measures the voices' pace afresh.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Harrowfen\\Recitara\\Pace");
    ProgramFolder = ProgramFolderWith("real", realConverter.c_str());
    ClearAnnouncements();
  }

  static std::string realConverter, fakeConverter;
  int tone1 = -1, tone2 = -1;
};
std::string RecordingTest::realConverter, RecordingTest::fakeConverter;

// "これは本文です" and "「はい」と言った" as Shift_JIS.
const std::string kPlain = "\x82\xB1\x82\xEA\x82\xCD\x96\x7B\x95\xB6\x82\xC5\x82\xB7";
const std::string kQuoted = "\x82\xA0\x82\xA0\x81\x75\x82\xCD\x82\xA2\x81\x76\x82\xA4\x82\xA4";  // ああ「はい」うう

TEST_F(RecordingTest, EmptyListAndEmptyClipboardAreRefused) {
  for (int command : {CMD_RECORD_ALL, CMD_RECORD_SELECTED}) {
    FocusByKeyboard(AudioList);
    JobRun run = RunJob(command);
    EXPECT_FALSE(run.dialogSeen);
    EXPECT_EQ(run.messages, std::vector<std::string>{kEmptyListText}) << command;
    EXPECT_EQ(GetFocus(), TextList) << command;
  }
  ASSERT_TRUE(OpenClipboard(MainWindow));
  EmptyClipboard();
  CloseClipboard();
  FocusByKeyboard(AudioList);
  JobRun run = RunJob(CMD_RECORD_CLIPBOARD);
  EXPECT_FALSE(run.dialogSeen);
  EXPECT_EQ(run.messages, std::vector<std::string>{kNoClipboardText});
  EXPECT_EQ(GetFocus(), AudioList) << "the focus stays where it was";
  EXPECT_TRUE(Recordings().empty());
}

TEST_F(RecordingTest, VoiceTwoSpeaksWhereTheBracketsWereInEveryEncoding) {
  const std::string folder = TestFolder("encodings");
  RegisterInEveryEncoding(folder, kQuoted);
  ASSERT_EQ(TextListEntryCount(), 5);
  if (tone2 < 0) GTEST_SKIP() << "the speech library lists no voices here, so voice 2 cannot be chosen by name";
  Select(Voice2UseCombo, 1);
  Select(QualityCombo, 3);  // 16 kHz stereo
  JobRun run = RunJob(CMD_RECORD_ALL);
  EXPECT_TRUE(run.dialogSeen);
  EXPECT_TRUE(run.messages.empty());
  for (const char* name : {"sjis", "euc", "utf8", "utf16", "rich"}) {
    Wave w;
    ASSERT_TRUE(ReadWave(kData + "\\" + name + ".wav", w)) << name;
    EXPECT_EQ(w.info.sampleRate, 16000u) << name;
    EXPECT_EQ(w.info.channels, 2) << name;
    EXPECT_EQ(w.info.bitsPerSample, 16) << name;
    const std::vector<double> runs = ToneRuns(w);
    ASSERT_EQ(runs.size(), 3u) << name << ": voice 1, voice 2 in the brackets, voice 1";
    EXPECT_NEAR(runs[0], 400, 40) << name;
    EXPECT_NEAR(runs[1], 1600, 160) << name;
    EXPECT_NEAR(runs[2], 400, 40) << name;
  }
  // The end of a finished job: the list refreshed and focused on the first file the job
  // made, announced.
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(ListItems(AudioList).at(static_cast<size_t>(ListSelection(AudioList))), "sjis.wav");
  EXPECT_EQ(ListItems(AudioList).size(), 5u);
  EXPECT_EQ(Announcements(), std::vector<std::string>{kAnnounceRecordingFinished.text});
  EXPECT_EQ(TextListEntryCount(), 5) << "removal is off";
}

TEST_F(RecordingTest, AllEntriesInEveryEncodingWithTheChosenFormat) {
  const std::string folder = TestFolder("encodings1");
  RegisterInEveryEncoding(folder, kPlain);
  ASSERT_EQ(TextListEntryCount(), 5);
  Select(QualityCombo, 8);  // 48 kHz mono
  JobRun run = RunJob(CMD_RECORD_ALL);
  EXPECT_TRUE(run.dialogSeen);
  EXPECT_TRUE(run.messages.empty());
  for (const char* name : {"sjis", "euc", "utf8", "utf16", "rich"}) {
    Wave w;
    ASSERT_TRUE(ReadWave(kData + "\\" + name + ".wav", w)) << name;
    EXPECT_EQ(w.info.sampleRate, 48000u) << name;
    EXPECT_EQ(w.info.channels, 1) << name;
    EXPECT_EQ(w.info.bitsPerSample, 16) << name;
    // Seven characters of 60 ms each and the gap: the whole text was decoded.
    const double seconds = static_cast<double>(w.info.dataSize) / (w.info.sampleRate * w.info.blockAlign);
    EXPECT_NEAR(seconds, 7 * 0.060 + 0.100, 0.03) << name;
  }
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(ListItems(AudioList).at(static_cast<size_t>(ListSelection(AudioList))), "sjis.wav");
  EXPECT_EQ(ListItems(AudioList).size(), 5u);
  EXPECT_EQ(Announcements(), std::vector<std::string>{kAnnounceRecordingFinished.text});
  EXPECT_EQ(TextListEntryCount(), 5) << "removal is off";
}

// An Aozora Bunko text as the settings say: the note is never spoken, a ruby speaks its
// reading or its base, and with the clean-up off the notation is spoken as it stands. The
// tone voice gives each character 60 ms and a final 100 ms, so the length counts what was said.
TEST_F(RecordingTest, AozoraNotationIsCleanedUpAsTheSettingsSay) {
  const std::string folder = TestFolder("aozora");
  WriteSjis(folder + "\\aozora.txt", "｜本文《ほんぶん》です［＃「です」に傍点］");
  const struct { int cleanup, rubyBase; int spokenChars; } cases[] = {
      {1, 0, 6},   // ほんぶんです
      {1, 1, 4},   // 本文です
      {0, 0, 20},  // the notation as it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cleanup) + "," + std::to_string(c.rubyBase));
    EmptyTextList();
    RemoveFiles(kData, "*.wav");
    RegisterFiles(folder, {"aozora.txt"});
    AozoraCleanup = c.cleanup;
    AozoraRubyBase = c.rubyBase;
    JobRun run = RunJob(CMD_RECORD_ALL);
    EXPECT_TRUE(run.messages.empty());
    Wave w;
    ASSERT_TRUE(ReadWave(kData + "\\aozora.wav", w));
    const double seconds = static_cast<double>(w.info.dataSize) / (w.info.sampleRate * w.info.blockAlign);
    if (c.cleanup)
      EXPECT_NEAR(seconds, c.spokenChars * 0.060 + 0.100, 0.03);
    else
      EXPECT_GT(seconds, 10 * 0.060 + 0.100) << "the notation is spoken";
  }
  AozoraCleanup = 1;
  AozoraRubyBase = 0;
}

// The dictionary in the data folder at the job's start speaks its reading for the written
// form, in a file and in the clipboard text alike: the tone voice gives each character 60 ms.
TEST_F(RecordingTest, TheUsersDictionaryLengthensWhatIsSpokenInFilesAndClipboardText) {
  REQUIRE_JAPANESE_NAMES();
  const std::string folder = TestFolder("dictionary");
  WriteSjis(folder + "\\dict.txt", kPlain);
  RegisterFiles(folder, {"dict.txt"});
  PutOnClipboard(kPlain);
  auto seconds = [](const std::string& path) {
    Wave w;
    EXPECT_TRUE(ReadWave(path, w)) << path;
    return static_cast<double>(w.info.dataSize) / (w.info.sampleRate * w.info.blockAlign);
  };
  auto clipRecording = [] {
    for (const std::string& n : Recordings())
      if (n.rfind("ClipText", 0) == 0) return kData + "\\" + n;
    return std::string();
  };
  Select(QualityCombo, 2);  // 16 kHz mono

  // これは本文です: seven characters without a dictionary.
  RunJob(CMD_RECORD_ALL);
  RunJob(CMD_RECORD_CLIPBOARD);
  EXPECT_NEAR(seconds(kData + "\\dict.wav"), 7 * 0.060 + 0.100, 0.03);
  EXPECT_NEAR(seconds(clipRecording()), 7 * 0.060 + 0.100, 0.03);

  // 本文 read as ほんぶんほんぶん: 3 + 8 + 2 characters.
  RemoveFiles(kData, "*.wav");
  WriteFile(kDictionaryFile, Convert("本文\tほんぶんほんぶん\r\n", CP_UTF8));
  RunJob(CMD_RECORD_ALL);
  RunJob(CMD_RECORD_CLIPBOARD);
  EXPECT_NEAR(seconds(kData + "\\dict.wav"), 13 * 0.060 + 0.100, 0.03);
  EXPECT_NEAR(seconds(clipRecording()), 13 * 0.060 + 0.100, 0.03);
}

TEST_F(RecordingTest, SameNameGetsATimeStampAndNeverReplacesOne) {
  REQUIRE_JAPANESE_NAMES();
  const std::string folder = TestFolder("memo");
  WriteSjis(folder + "\\memo.txt", kPlain);
  WriteSjis(folder + "\\memo.rtf", "{\\rtf1\\ansi abc\\par}");
  RegisterFiles(folder, {"memo.txt", "memo.rtf"});
  RunJob(CMD_RECORD_ALL);
  std::vector<std::string> names = Recordings();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(Exists(kData + "\\memo.wav"));
  // The other one is memo（...年...）.wav: the stamp follows the name.
  const std::string stamped = names[0] == "memo.wav" ? names[1] : names[0];
  EXPECT_EQ(stamped.rfind("memo\x81\x69", 0), 0u) << stamped;
  EXPECT_NE(stamped.find("\x95\x62\x81\x6A.wav"), std::string::npos) << stamped;

  // Again at once, twice: every run adds files, none is replaced.
  RunJob(CMD_RECORD_ALL);
  RunJob(CMD_RECORD_ALL);
  EXPECT_EQ(Recordings().size(), 6u);
}

TEST_F(RecordingTest, SelectedEntryAndTheRemovalSetting) {
  const std::string folder = TestFolder("selected");
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteSjis(folder + "\\" + n, kPlain);
  RegisterFiles(folder, {"a.txt", "b.txt", "c.txt"});
  SendMessageA(TextList, LB_SETCURSEL, 1, 0);
  RunJob(CMD_RECORD_SELECTED);
  EXPECT_EQ(Recordings(), std::vector<std::string>{"b.wav"});
  EXPECT_EQ(TextListEntryCount(), 3);

  RemoveRecordedEntries = 1;
  SendMessageA(TextList, LB_SETCURSEL, 2, 0);
  RunJob(CMD_RECORD_SELECTED);
  EXPECT_TRUE(Exists(kData + "\\c.wav"));
  ASSERT_EQ(TextListEntryCount(), 2);
  EXPECT_EQ(TextListFileName(0), "a.txt");
  EXPECT_EQ(TextListFileName(1), "b.txt");
  EXPECT_EQ(SendMessageA(TextList, LB_GETCURSEL, 0, 0), 1) << "the new last entry";

  RunJob(CMD_RECORD_ALL);
  EXPECT_EQ(TextListEntryCount(), 0) << "a finished job over every entry empties the list";
}

TEST_F(RecordingTest, UnreadableEntriesAreSkippedKeptAndReported) {
  const std::string folder = TestFolder("unreadable");
  for (const char* n : {"ok1.txt", "gone.txt", "ok2.txt"}) WriteSjis(folder + "\\" + n, kPlain);
  RegisterFiles(folder, {"ok1.txt", "gone.txt", "ok2.txt"});
  DeleteFileA((folder + "\\gone.txt").c_str());
  RemoveRecordedEntries = 1;
  JobRun run = RunJob(CMD_RECORD_ALL);
  std::vector<std::string> names = Recordings();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ok1.wav", "ok2.wav"}));
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_NE(run.messages[0].find("1"), std::string::npos) << run.messages[0];
  ASSERT_EQ(TextListEntryCount(), 1) << "the entry that could not be read stays";
  EXPECT_EQ(TextListFileName(0), "gone.txt");
}

TEST_F(RecordingTest, ClipboardTextGoesToATimeStampedClipTextName) {
  REQUIRE_JAPANESE_NAMES();
  PutOnClipboard(kPlain);
  JobRun run = RunJob(CMD_RECORD_CLIPBOARD);
  EXPECT_TRUE(run.messages.empty());
  RunJob(CMD_RECORD_CLIPBOARD);
  std::vector<std::string> names = Recordings();
  ASSERT_EQ(names.size(), 2u) << "the second within the same second waits for a name of its own";
  for (const std::string& n : names) EXPECT_EQ(n.rfind("ClipText\x81\x69", 0), 0u) << n;
  EXPECT_EQ(GetFocus(), AudioList);
}

struct ConverterCase {
  const char* name;
  bool present;
  const char* fake;  // RECITARA_FAKE_CONVERTER for the fake program, nullptr: the real one
  bool mp3Made;
  std::vector<std::string> messages;
};

// Plain texts of these names in a test folder of their own, registered, in MP3 mode.
void RegisterForMp3(const std::string& folderName, const std::vector<std::string>& names) {
  const std::string folder = TestFolder(folderName);
  for (const std::string& name : names) WriteSjis(folder + "\\" + name, kPlain);
  RegisterFiles(folder, names);
  Select(QualityCombo, 10);
}

TEST_F(RecordingTest, Mp3ModeWithTheConverterPresentAbsentAndFailing) {
  RegisterForMp3("mp3", {"one.txt", "two.txt"});
  const ConverterCase cases[] = {
      {"real", true, nullptr, true, {}},
      // Said once for the whole job, not once per file.
      {"absent", false, nullptr, false, {kNoConverterText}},
      {"failing", true, "fail", false, {}},
      {"exits 0 without output", true, "empty", false, {}},
      {"fails half-way", true, "partial", false, {}},
  };
  for (const ConverterCase& c : cases) {
    RemoveFiles(kData, "*.wav");
    RemoveFiles(kData, "*.mp3");
    ProgramFolder = ProgramFolderWith(c.name[0] == 'r' ? "real" : c.name[0] == 'a' ? "none" : "fake",
                                      !c.present ? nullptr : c.fake ? fakeConverter.c_str() : realConverter.c_str());
    SetEnvironmentVariableA("RECITARA_FAKE_CONVERTER", c.fake);
    const JobRun run = RunJob(CMD_RECORD_ALL);
    EXPECT_EQ(run.messages, c.messages) << c.name;
    std::vector<std::string> left = Recordings();
    std::sort(left.begin(), left.end());
    if (c.mp3Made) {
      EXPECT_EQ(left, (std::vector<std::string>{"one.mp3", "two.mp3"})) << c.name;
      const std::string mp3 = ReadAll(kData + "\\one.mp3");
      EXPECT_GT(mp3.size(), 100u) << c.name;
    } else {
      // What a failed converter wrote would be listed and would take the name.
      EXPECT_EQ(left, (std::vector<std::string>{"one.wav", "two.wav"})) << c.name << ": the recordings must stay";
      Wave w;
      ASSERT_TRUE(ReadWave(kData + "\\one.wav", w)) << c.name;
      EXPECT_EQ(w.info.sampleRate, 48000u);
      EXPECT_EQ(w.info.channels, 2);
    }
  }
}

// A converter that never finishes must not hold the job for ever: Esc ends it, its
// half-written MP3 goes and the recording stays.
TEST_F(RecordingTest, CancelWhileConvertingEndsTheConverterAndKeepsTheWave) {
  RegisterForMp3("mp3hang", {"stuck.txt", "later.txt"});
  ProgramFolder = ProgramFolderWith("fake", fakeConverter.c_str());
  SetEnvironmentVariableA("RECITARA_FAKE_CONVERTER", "hang");
  const JobRun run = RunJob(CMD_RECORD_ALL, [](HWND rec) {
    ASSERT_TRUE(WaitFor([] { return Exists(kData + "\\stuck.mp3"); }, 30000));
    Cancel(rec);
  });
  EXPECT_EQ(run.titleAfterCancel, "テキスト録音のキャンセル");
  // The converter held its MP3 open and unshared: the file is gone only because it is.
  EXPECT_EQ(Recordings(), std::vector<std::string>{"stuck.wav"});
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(ListItems(AudioList), std::vector<std::string>{"stuck.wav"}) << "the audio list shows what was kept";
  EXPECT_EQ(Announcements(), std::vector<std::string>{"録音を中止しました。1個のファイルを残しました。"});
  EXPECT_EQ(RecordingState.cancelRequested.load(), 0);
}

TEST_F(RecordingTest, Mp3ModeNeverOverwritesAnEarlierMp3) {
  REQUIRE_JAPANESE_NAMES();
  const std::string folder = TestFolder("mp3again");
  WriteSjis(folder + "\\memo.txt", kPlain);
  RegisterFiles(folder, {"memo.txt"});
  Select(QualityCombo, 10);
  RunJob(CMD_RECORD_ALL);
  const std::string first = ReadAll(kData + "\\memo.mp3");
  ASSERT_FALSE(first.empty());
  RunJob(CMD_RECORD_ALL);
  EXPECT_EQ(ReadAll(kData + "\\memo.mp3"), first);
  EXPECT_EQ(Recordings().size(), 2u);
}

// A slow voice: each character takes this long, so the test can act while a source is spoken.
void SlowVoice() { SetEnvironmentVariableA("RECITARA_TONE_SLOW_MS", "40"); }

TEST_F(RecordingTest, CancelWhileTheThirdOfFiveIsSpokenLeavesTheFirstTwo) {
  const std::string folder = TestFolder("cancel");
  std::vector<std::string> names;
  std::string third;  // long enough that the cancel meets its voice speaking
  for (int i = 0; i < 10; ++i) third += kPlain;
  for (int i = 1; i <= 5; ++i) {
    names.push_back(std::to_string(i) + ".txt");
    WriteSjis(folder + "\\" + names.back(), i == 3 ? third : kPlain);
  }
  RegisterFiles(folder, names);
  RemoveRecordedEntries = 1;
  SlowVoice();
  FocusByKeyboard(TextList);
  JobRun run = RunJob(CMD_RECORD_ALL, [](HWND rec) {
    ASSERT_TRUE(WaitFor([] { return Exists(kData + "\\3.wav"); }, 30000));
    Cancel(rec);
  });
  EXPECT_EQ(run.titleAfterCancel, "テキスト録音のキャンセル");
  std::vector<std::string> left = Recordings();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1.wav", "2.wav"}));
  EXPECT_EQ(TextListEntryCount(), 5) << "a cancelled job removes nothing";
  std::vector<std::string> listed = ListItems(AudioList);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"1.wav", "2.wav"})) << "the audio list shows what was kept";
  EXPECT_EQ(ListItems(AudioList).at(static_cast<size_t>(ListSelection(AudioList))), "1.wav");
  EXPECT_EQ(GetFocus(), TextList) << "the focus stays where it was";
  EXPECT_EQ(Announcements(), std::vector<std::string>{"録音を中止しました。2個のファイルを残しました。"});
  EXPECT_EQ(RecordingState.cancelRequested.load(), 0);
}

// Every track is finished when the job pauses before it ends: a cancel then keeps them all.
TEST_F(RecordingTest, CancelInTheFinalPauseKeepsEveryMp3) {
  const std::string folder = TestFolder("cancel-final");
  WriteSjis(folder + "\\a.txt", kPlain);
  WriteSjis(folder + "\\b.txt", kPlain);
  RegisterFiles(folder, {"a.txt", "b.txt"});
  Select(QualityCombo, 10);
  RunJob(CMD_RECORD_ALL, [](HWND rec) {
    // b's wave file goes once its MP3 is made; the job then pauses before it ends.
    ASSERT_TRUE(WaitFor([] { return Exists(kData + "\\b.mp3") && !Exists(kData + "\\b.wav"); }, 30000));
    Cancel(rec);
  });
  std::vector<std::string> left = Recordings();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.mp3", "b.mp3"}));
  EXPECT_EQ(Announcements(), std::vector<std::string>{"録音を中止しました。2個のファイルを残しました。"});
}

TEST_F(RecordingTest, ALateCancelDoesNotCancelTheNextJob) {
  const std::string folder = TestFolder("late");
  WriteSjis(folder + "\\late.txt", kPlain);
  RegisterFiles(folder, {"late.txt"});
  RunJob(CMD_RECORD_ALL);
  // What an Esc pressed after the job's last check point leaves behind.
  RecordingState.cancelRequested.store(1);
  RemoveFiles(kData, "*.wav");
  JobRun run = RunJob(CMD_RECORD_ALL);
  EXPECT_EQ(Recordings(), std::vector<std::string>{"late.wav"});
  EXPECT_EQ(GetFocus(), AudioList);
}

// ---- tracks ----

double Seconds(const std::string& path) {
  Wave w;
  if (!ReadWave(path, w)) return -1;
  return static_cast<double>(w.info.dataSize) / (w.info.sampleRate * w.info.blockAlign);
}

std::string RecText(HWND rec, int id) { return wintext::WindowText(GetDlgItem(rec, id)); }

// Three chapters of 11, 12 and 13 spoken characters, the title and author going with the
// first: the tone voice gives each character 60 ms and each track 100 ms of silence after it.
const char kChapters[] =
    "題名\r\n作者\r\n\r\n"
    "一［＃「一」は中見出し］\r\n\r\nあいうえお。\r\n\r\n"
    "二［＃「二」は中見出し］\r\n\r\nかきくけこさしすせそ。\r\n\r\n"
    "三［＃「三」は中見出し］\r\n\r\nたちつてと。\r\nなにぬねの。\r\n";

TEST_F(RecordingTest, HeadingsCutAnAozoraTextIntoNumberedTracks) {
  const std::string folder = TestFolder("headings");
  WriteSjis(folder + "\\novel.txt", kChapters);
  RegisterFiles(folder, {"novel.txt"});
  RecordingSplit = 1;
  JobRun run = RunJob(CMD_RECORD_ALL);
  EXPECT_TRUE(run.messages.empty());
  std::vector<std::string> left = Recordings();
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left, (std::vector<std::string>{"novel_01.wav", "novel_02.wav", "novel_03.wav"}));
  const int chars[] = {11, 12, 13};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Seconds(kData + "\\" + left[k]), chars[k] * 0.060 + 0.100, 0.03) << k;
  EXPECT_EQ(Announcements(), std::vector<std::string>{"テキスト録音が終了しました。3個のトラックに分けました。"});

  // Unsplit, the same text is one file; a set whose name is taken goes to a stamped set.
  RecordingSplit = 0;
  RunJob(CMD_RECORD_ALL);
  EXPECT_TRUE(Exists(kData + "\\novel.wav"));
  RemoveFiles(kData, "novel_02.wav");
  RecordingSplit = 1;
  RunJob(CMD_RECORD_ALL);
  REQUIRE_JAPANESE_NAMES();
  left = Recordings();
  EXPECT_EQ(left.size(), 2u + 1u + 3u) << "novel_01 and novel_03 are kept, never overwritten";
  EXPECT_EQ(std::count_if(left.begin(), left.end(),
                          [](const std::string& n) { return n.find("\x81\x6A_0") != std::string::npos; }),
            3);
}

// About 35 minutes of speech at the slowest rate (180 ms a character) in sentences of 20
// characters: "約10分ごと" makes four tracks, the first three within 15% of ten minutes.
TEST_F(RecordingTest, AboutTenMinutesATrackFromTheMeasuredPace) {
  const std::string folder = TestFolder("minutes");
  std::string text;
  for (int i = 0; i < 584; ++i) text += "あいうえおかきくけこさしすせそたちつて。\r\n";
  WriteSjis(folder + "\\long.txt", text);
  RegisterFiles(folder, {"long.txt"});
  Select(Voice1RateCombo, 0);
  RecordingSplit = 2;
  JobRun run = RunJob(CMD_RECORD_ALL);
  EXPECT_TRUE(run.messages.empty());
  std::vector<std::string> left = Recordings();
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left, (std::vector<std::string>{"long_01.wav", "long_02.wav", "long_03.wav", "long_04.wav"}));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Seconds(kData + "\\" + left[k]), 600.0, 90.0) << k;
  EXPECT_GT(Seconds(kData + "\\long_04.wav"), 0.0);
  // The pace was kept under the voice and rate, three figures in microseconds; the tone
  // voice gives 180 ms to a kana, a kanji and a pause alike.
  for (const char* value : {"Recitara Tone 1|0", "Recitara Tone 1|0|kanji", "Recitara Tone 1|0|pause"}) {
    DWORD us = 0, size = sizeof us;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Harrowfen\\Recitara\\Pace", value, RRF_RT_REG_DWORD,
                           nullptr, &us, &size),
              ERROR_SUCCESS)
        << value;
    EXPECT_NEAR(us, 180000.0, 180000.0 * 0.1) << value;
  }
}

// Cancel while track 2 is spoken keeps track 1 and nothing of track 2; the progress key
// speaks the dialog's progress line meanwhile.
TEST_F(RecordingTest, CancelDuringTrackTwoKeepsTrackOneAndTheProgressKeySpeaks) {
  const std::string folder = TestFolder("track-cancel");
  WriteSjis(folder + "\\novel.txt", kChapters);
  RegisterFiles(folder, {"novel.txt"});
  RecordingSplit = 1;
  SlowVoice();
  std::string shown, stopping;
  JobRun run = RunJob(CMD_RECORD_ALL, [&](HWND rec) {
    ASSERT_TRUE(WaitFor([&] { return RecText(rec, IDC_REC_PROGRESS_TEXT).find("2/3") != std::string::npos; }, 30000));
    shown = RecText(rec, IDC_REC_PROGRESS_TEXT);
    PostMessageA(GetDlgItem(rec, IDC_REC_DIALOG_TEXT), WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(WaitFor([] { return !Announcements().empty(); }, 10000));
    Cancel(rec);
    // From the cancel on, the line and the key say that the job is stopping. The key is sent
    // at once: the dialog serves it before the message that closes it.
    stopping = RecText(rec, IDC_REC_PROGRESS_TEXT);
    SendMessageA(GetDlgItem(rec, IDC_REC_DIALOG_TEXT), WM_KEYDOWN, VK_F5, 0);
  });
  // Track 1 is 11 of the 36 characters, track 2 another 12: the voice is somewhere in it.
  const std::string head = "1/1 ファイル　2/3 トラック　";
  ASSERT_EQ(shown.rfind(head, 0), 0u) << shown;
  const int percent = std::atoi(shown.c_str() + head.size());
  EXPECT_GE(percent, 30);
  EXPECT_LE(percent, 63);
  EXPECT_EQ(stopping, "録音を中止しています");
  const std::vector<std::string> spoken = Announcements();
  ASSERT_EQ(spoken.size(), 3u) << "the line, the line after the cancel, the end";
  EXPECT_EQ(spoken[0].rfind(head, 0), 0u) << spoken[0];
  EXPECT_EQ(spoken[1], "録音を中止しています");
  EXPECT_EQ(spoken[2], "録音を中止しました。1個のファイルを残しました。");
  EXPECT_EQ(Recordings(), std::vector<std::string>{"novel_01.wav"});
  EXPECT_EQ(ListItems(AudioList), std::vector<std::string>{"novel_01.wav"});
}

// An unsplit recording tells how far the voice has got: the percentage moves while the one
// track is spoken.
TEST_F(RecordingTest, ProgressMovesWithinATrack) {
  const std::string folder = TestFolder("within");
  std::string text;
  for (int i = 0; i < 20; ++i) text += "あいうえお";
  WriteSjis(folder + "\\long.txt", text);
  RegisterFiles(folder, {"long.txt"});
  SlowVoice();  // 40 ms a character: four seconds
  std::vector<int> percents;
  RunJob(CMD_RECORD_ALL, [&](HWND rec) {
    const std::string head = "1/1 ファイル　1/1 トラック　";
    while (FindOwnDialog(kRecCaption)) {
      const std::string line = RecText(rec, IDC_REC_PROGRESS_TEXT);
      if (line.rfind(head, 0) == 0) {
        const int percent = std::atoi(line.c_str() + head.size());
        if (percents.empty() || percents.back() != percent) percents.push_back(percent);
      }
      Sleep(100);
    }
  });
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }))
      << "only the ends were shown";
}

// A lowered limit stands for the 4 GiB one. At the slowest rate (180 ms a character) and
// 11.025 kHz mono, 500 characters are 90 seconds, about 2 MB: "分割しない" still makes as
// few tracks as keep each file under 1 MB, and says why.
TEST_F(RecordingTest, TheWaveLimitCutsAnUnsplitTextAndSaysSo) {
  const std::string folder = TestFolder("limit");
  std::string text;
  for (int i = 0; i < 50; ++i) text += "あいうえおかきくけ。\r\n";
  WriteSjis(folder + "\\big.txt", text);
  RegisterFiles(folder, {"big.txt"});
  Select(Voice1RateCombo, 0);
  RecordingState.wavLimitBytes = 1000000;
  JobRun run = RunJob(CMD_RECORD_ALL);
  RecordingState.wavLimitBytes = recording::kWavLimitBytes;
  EXPECT_TRUE(run.messages.empty());
  std::vector<std::string> left = Recordings();
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left, (std::vector<std::string>{"big_01.wav", "big_02.wav", "big_03.wav"}));
  double total = 0;
  for (const std::string& name : left) {
    EXPECT_LT(ReadAll(kData + "\\" + name).size(), 1000000u) << name;
    total += Seconds(kData + "\\" + name);
  }
  EXPECT_NEAR(total, 500 * 0.180 + 3 * 0.100, 0.1) << "nothing lost at the cuts";
  EXPECT_EQ(Announcements(),
            std::vector<std::string>{"テキスト録音が終了しました。WAV形式の上限を超えるため、3個のトラックに分けました。"});
}

// After a job the user is put on the recording it made, not on the list's first entry, among
// older recordings before and after it in the list.
TEST_F(RecordingTest, AfterAJobTheSelectionIsOnTheFirstFileItMade) {
  for (const char* older : {"a1.wav", "a2.wav", "u1.wav", "u2.mp3"}) WriteFile(kData + "\\" + older, "older");
  const std::string folder = TestFolder("made");
  WriteSjis(folder + "\\t1.txt", kPlain);
  WriteSjis(folder + "\\t2.txt", kPlain);
  RegisterFiles(folder, {"t1.txt", "t2.txt"});
  RunJob(CMD_RECORD_ALL);
  EXPECT_EQ(GetFocus(), AudioList);
  EXPECT_EQ(ListItems(AudioList).size(), 6u);
  EXPECT_EQ(ListItems(AudioList).at(static_cast<size_t>(ListSelection(AudioList))), "t1.wav");
  // A set of tracks: its first track.
  RemoveFiles(kData, "t*.wav");
  WriteSjis(folder + "\\novel.txt", kChapters);
  EmptyTextList();
  RegisterFiles(folder, {"novel.txt"});
  RecordingSplit = 1;
  RunJob(CMD_RECORD_ALL);
  EXPECT_EQ(ListItems(AudioList).at(static_cast<size_t>(ListSelection(AudioList))), "novel_01.wav");
}

// The SAPI stand-in's account of what the voices did, for one scope: a "purge" line when a
// voice was purged, and per spoken text its pieces and a "job=" line when it ends.
struct SapiLog {
  std::string path = TempRoot() + "\\rec-sapi.log";
  SapiLog() {
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("RECITARA_SAPI_LOG", path.c_str());
  }
  ~SapiLog() {
    SetEnvironmentVariableA("RECITARA_SAPI_LOG", nullptr);
    DeleteFileA(path.c_str());
  }
  std::vector<std::string> Lines(const char* prefix) const {
    std::vector<std::string> out;
    const std::string text = ReadAll(path);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
      at = end + 2;
    }
    return out;
  }
};

// Esc while a long unsplit text is spoken stops its voice there: the stand-in is purged and
// its job ends with a small part of the text in samples, the unfinished file goes, the
// finished one before it stays, and the job ends as cancelled.
TEST_F(RecordingTest, CancelStopsTheTrackBeingSpoken) {
  const std::string folder = TestFolder("cancel-now");
  std::string novel;
  for (int i = 0; i < 100; ++i) novel += "あいうえお";  // 500 characters: 20 s at 40 ms each
  WriteSjis(folder + "\\first.txt", kPlain);
  WriteSjis(folder + "\\novel.txt", novel);
  RegisterFiles(folder, {"first.txt", "novel.txt"});
  SlowVoice();
  SapiLog log;
  JobRun run = RunJob(CMD_RECORD_ALL, [](HWND rec) {
    ASSERT_TRUE(WaitFor([&] { return RecText(rec, IDC_REC_PROGRESS_TEXT).rfind("2/2", 0) == 0 &&
                                      Exists(kData + "\\novel.wav"); }, 30000));
    Sleep(300);
    Cancel(rec);
  });
  EXPECT_EQ(run.titleAfterCancel, "テキスト録音のキャンセル");
  EXPECT_EQ(Recordings(), std::vector<std::string>{"first.wav"});
  EXPECT_EQ(log.Lines("purge ").size(), 1u);
  const std::vector<std::string> jobs = log.Lines("job=");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("result=done"), std::string::npos) << jobs[0];
  EXPECT_NE(jobs[1].find("result=stopped"), std::string::npos) << jobs[1];
  // 500 characters of 60 ms at 11.025 kHz are 330,750 samples; the voice stopped long before.
  const std::size_t at = jobs[1].find("samples=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::stoul(jobs[1].substr(at + 8)), 330750u / 4) << jobs[1];
  EXPECT_EQ(Announcements(), std::vector<std::string>{"録音を中止しました。1個のファイルを残しました。"});
  EXPECT_EQ(ListItems(AudioList), std::vector<std::string>{"first.wav"});
  EXPECT_EQ(RecordingState.cancelRequested.load(), 0);
}

// What the recording dialog's thread served, seen by hooks on it: the position function
// handed over and taken back, each with whether the speech library was loaded then, and
// the refresh timer's ticks.
struct DialogEvent {
  UINT message;
  DWORD thread;
  bool speechLoaded;
};
std::vector<DialogEvent> DialogEvents;

void NoteDialogEvent(UINT message) {
  DialogEvents.push_back({message, GetCurrentThreadId(), GetModuleHandleA("HFSpeech.dll") != nullptr});
}

LRESULT CALLBACK SentMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && (sent->message == kRecSpeechLoadedMessage || sent->message == kRecSpeechUnloadingMessage))
    NoteDialogEvent(sent->message);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PostedMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* posted = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && posted->message == WM_TIMER &&
      posted->hwnd == RecordingState.recDialogWindow.load())
    NoteDialogEvent(WM_TIMER);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog's refresh asks the speech library how far its voice has got. The library is
// freed by the worker; the dialog's own thread lets go of the function first, in a message
// it serves while the library is still loaded, and stops its refresh there: no call can be
// half-way or come afterwards.
TEST_F(RecordingTest, TheDialogLetsGoOfTheSpeechLibraryOnItsOwnThreadBeforeItIsFreed) {
  const std::string folder = TestFolder("unload");
  std::string text;
  for (int i = 0; i < 20; ++i) text += "あいうえお";
  WriteSjis(folder + "\\unload.txt", text);
  RegisterFiles(folder, {"unload.txt"});
  SlowVoice();  // four seconds: the refresh ticks meanwhile
  DialogEvents.clear();
  HHOOK sent = SetWindowsHookExA(WH_CALLWNDPROC, SentMessageHook, nullptr, GetCurrentThreadId());
  HHOOK posted = SetWindowsHookExA(WH_GETMESSAGE, PostedMessageHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(sent && posted);
  RunJob(CMD_RECORD_ALL);
  UnhookWindowsHookEx(sent);
  UnhookWindowsHookEx(posted);
  EXPECT_EQ(Recordings(), std::vector<std::string>{"unload.wav"});
  EXPECT_EQ(GetModuleHandleA("HFSpeech.dll"), nullptr) << "the job freed the library";

  const auto unloading = std::find_if(DialogEvents.begin(), DialogEvents.end(),
                                      [](const DialogEvent& e) { return e.message == kRecSpeechUnloadingMessage; });
  ASSERT_NE(unloading, DialogEvents.end()) << "the dialog was never told to let go";
  ASSERT_FALSE(DialogEvents.empty());
  EXPECT_EQ(DialogEvents.front().message, kRecSpeechLoadedMessage);
  EXPECT_GE(std::count_if(DialogEvents.begin(), unloading, [](const DialogEvent& e) { return e.message == WM_TIMER; }), 2)
      << "the refresh ran while the voice spoke";
  for (auto e = DialogEvents.begin(); e != DialogEvents.end(); ++e) {
    EXPECT_EQ(e->thread, GetCurrentThreadId()) << "served on the dialog's thread";
    if (e <= unloading) {
      EXPECT_TRUE(e->speechLoaded) << "the library was loaded while the dialog held it";
    } else {
      EXPECT_NE(e->message, static_cast<UINT>(WM_TIMER)) << "the refresh went on after it let go";
    }
  }
  EXPECT_EQ(std::count_if(DialogEvents.begin(), DialogEvents.end(),
                          [](const DialogEvent& e) { return e.message == kRecSpeechUnloadingMessage; }),
            1);
}

// Passages in 「」 go to voice 2, here three times slower than voice 1 (rate -10 against 0):
// a track cut for the limit is measured with each voice's own pace. 500 characters in
// brackets take 90 s, about 2 MB at 11.025 kHz mono; voice 1's pace alone would call them
// 30 s and keep them in one file, which the stream, as full as the limit, would cut short.
TEST_F(RecordingTest, TheWaveLimitWeighsVoiceTwoByItsOwnPace) {
  if (tone2 < 0) GTEST_SKIP() << "the speech library lists no voices here, so voice 2 cannot be chosen by name";
  const std::string folder = TestFolder("limit2");
  std::string text;
  for (int i = 0; i < 50; ++i) text += "「あいうえおかきくけ。」\r\n";
  WriteSjis(folder + "\\quoted.txt", text);
  RegisterFiles(folder, {"quoted.txt"});
  Select(Voice2UseCombo, 1);
  Select(Voice2RateCombo, 0);
  RecordingState.wavLimitBytes = 1000000;
  SetEnvironmentVariableA("RECITARA_SAPI_STREAM_LIMIT", "1000000");
  JobRun run = RunJob(CMD_RECORD_ALL);
  SetEnvironmentVariableA("RECITARA_SAPI_STREAM_LIMIT", nullptr);
  RecordingState.wavLimitBytes = recording::kWavLimitBytes;
  EXPECT_TRUE(run.messages.empty());
  std::vector<std::string> left = Recordings();
  ASSERT_GE(left.size(), 3u);
  double total = 0;
  for (const std::string& name : left) {
    EXPECT_LT(ReadAll(kData + "\\" + name).size(), 1000000u) << name;
    total += Seconds(kData + "\\" + name);
  }
  // Every character at 180 ms, and the 100 ms gap after each passage: nothing lost.
  EXPECT_GE(total, 500 * 0.180 + 50 * 0.100 - 0.1);
  ASSERT_EQ(Announcements().size(), 1u);
  EXPECT_NE(Announcements()[0].find("WAV形式の上限を超えるため"), std::string::npos) << Announcements()[0];
  // Voice 2's pace is kept under its voice, its rate and voice 1's, as voice 1's is.
  DWORD us = 0, size = sizeof us;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Harrowfen\\Recitara\\Pace", "Recitara Tone 2|0|Recitara Tone 1|10",
                         RRF_RT_REG_DWORD, nullptr, &us, &size),
            ERROR_SUCCESS);
  EXPECT_NEAR(us, 180000.0, 180000.0 * 0.1);
}

// Whatever the estimate, a stream that refuses to grow (a full disk) cuts the text short: the
// job says so, naming the file, keeps what it wrote and ends as a failure, not as finished.
TEST_F(RecordingTest, ARecordingThatCouldNotBeWrittenWholeIsReported) {
  const std::string folder = TestFolder("full");
  std::string text;
  for (int i = 0; i < 10; ++i) text += "あいうえおかきくけ。";  // 100 characters: 6 s, 132 KB
  WriteSjis(folder + "\\first.txt", kPlain);
  WriteSjis(folder + "\\full.txt", text);
  WriteSjis(folder + "\\last.txt", kPlain);
  RegisterFiles(folder, {"first.txt", "full.txt", "last.txt"});
  RemoveRecordedEntries = 1;
  SetEnvironmentVariableA("RECITARA_SAPI_STREAM_LIMIT", "50000");
  JobRun run = RunJob(CMD_RECORD_ALL);
  SetEnvironmentVariableA("RECITARA_SAPI_STREAM_LIMIT", nullptr);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].rfind("録音ファイル「full.wav」に全文を書き込めませんでした。", 0), 0u) << run.messages[0];
  std::vector<std::string> left = Recordings();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"first.wav", "full.wav"})) << "what it wrote stays; the job went no further";
  EXPECT_GT(Seconds(kData + "\\full.wav"), 1.0);
  EXPECT_TRUE(Announcements().empty()) << "not announced as finished";
  EXPECT_EQ(TextListEntryCount(), 3) << "nothing is taken off the list as recorded";
  // What was kept is listed, and the selection is on the file the message names.
  const std::vector<std::string> listed = ListItems(AudioList);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "first.wav"), listed.end());
  EXPECT_EQ(listed.at(static_cast<size_t>(ListSelection(AudioList))), "full.wav");
}

// The user-interface thread sets the flag and reads it, a preview's worker clears it: one
// atomic type for every access, reads included.
static_assert(std::is_same_v<decltype(PreviewBusy), std::atomic<int>>);

TEST_F(RecordingTest, PreviewsAtEveryQualityLeaveNoFile) {
  for (int quality = 0; quality <= 10; ++quality) {
    Select(QualityCombo, quality);
    for (int voice : {1, 2}) {
      PreviewVoiceCommand(MainWindow, voice);
      EXPECT_EQ(PreviewBusy.load(), 1);
      // Busy: a second request is ignored.
      PreviewVoiceCommand(MainWindow, voice == 1 ? 2 : 1);
      ASSERT_TRUE(PumpUntil([] { return PreviewBusy.load() == 0; }, 30000)) << quality;
      EXPECT_FALSE(Exists(kData + "\\Temp\\Test1.wav"));
      EXPECT_FALSE(Exists(kData + "\\Temp\\Test2.wav"));
    }
  }
}

TEST_F(RecordingTest, APreviewDuringAJobLeavesTheJobsRecordingWhole) {
  const std::string folder = TestFolder("overlap");
  std::string longText;
  for (int i = 0; i < 5; ++i) longText += kPlain;
  WriteSjis(folder + "\\overlap.txt", longText);
  RegisterFiles(folder, {"overlap.txt"});
  Select(QualityCombo, 2);
  SlowVoice();
  PreviewVoiceCommand(MainWindow, 1);
  RunJob(CMD_RECORD_ALL);
  ASSERT_TRUE(PumpUntil([] { return PreviewBusy.load() == 0; }, 60000));
  Wave w;
  ASSERT_TRUE(ReadWave(kData + "\\overlap.wav", w));
  // 35 tone characters of 60 ms and the 100 ms gap: the whole text, not a torn-down part.
  const double seconds = static_cast<double>(w.info.dataSize) / (w.info.sampleRate * w.info.blockAlign);
  EXPECT_NEAR(seconds, 35 * 0.060 + 0.100, 0.05);
}

}  // namespace
