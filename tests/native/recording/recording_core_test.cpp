#include "recording_core.h"

#include <gtest/gtest.h>

#include "text_encoding.h"

#include <cstdint>
#include <map>
#include <set>

using namespace recording;

namespace {

// Shift_JIS bytes of the stamp characters, spelled out so the test does not depend on how
// the compiler encodes literals.
const std::string kL = "\x81\x69", kR = "\x81\x6A", kNen = "\x94\x4E", kTsuki = "\x8C\x8E", kHi = "\x93\xFA",
                  kJi = "\x8E\x9E", kFun = "\x95\xAA", kByo = "\x95\x62";
const std::string kFolder = "c:\\ProgramData\\Harrowfen\\Recitara";

std::string StampOf(int y, int mo, int d, int h, int mi, int s) {
  return kL + std::to_string(y) + kNen + std::to_string(mo) + kTsuki + std::to_string(d) + kHi + std::to_string(h) +
         kJi + std::to_string(mi) + kFun + std::to_string(s) + kByo + kR;
}

TEST(FormatCodes, JobAndPreviewTables) {
  const int job[] = {7, 8, 11, 12, 15, 16, 19, 20, 23, 24, 24};
  const int preview[] = {7, 8, 11, 12, 15, 16, 19, 20, 23, 24, 11};
  for (int row = 0; row <= 10; ++row) {
    EXPECT_EQ(JobFormatCode(row), job[row]) << row;
    EXPECT_EQ(PreviewFormatCode(row), preview[row]) << row;
    EXPECT_EQ(IsMp3Quality(row), row == 10) << row;
  }
  // No selection, or a row the box does not have: the settings' fallback row 9.
  for (int row : {-1, 11, 1000}) {
    EXPECT_EQ(JobFormatCode(row), 24) << row;
    EXPECT_EQ(PreviewFormatCode(row), 24) << row;
  }
}

TEST(OutputNames, PlainStampedClipboardAndMp3) {
  EXPECT_EQ(PlainOutputPath(kFolder, "memo.txt"), kFolder + "\\memo.wav");
  EXPECT_EQ(PlainOutputPath(kFolder, "memo.rtf"), kFolder + "\\memo.wav");
  const LocalTime t{2025, 1, 2, 3, 4, 5};
  EXPECT_EQ(TimeStampedOutputPath(kFolder, "memo.txt", t), kFolder + "\\memo" + StampOf(2025, 1, 2, 3, 4, 5) + ".wav");
  EXPECT_EQ(ClipTextOutputPath(kFolder, LocalTime{2026, 12, 31, 23, 59, 0}),
            kFolder + "\\ClipText" + StampOf(2026, 12, 31, 23, 59, 0) + ".wav");
  EXPECT_EQ(Mp3PathOf(kFolder + "\\memo.wav"), kFolder + "\\memo.mp3");
  const std::string stamped = TimeStampedOutputPath(kFolder, "memo.txt", t);
  EXPECT_EQ(Mp3PathOf(stamped), stamped.substr(0, stamped.size() - 4) + ".mp3");
}

TEST(OutputNames, LastFourCharactersGoWhateverTheyAre) {
  const std::string memo = "\x83\x81\x83\x82";           // メモ
  const std::string kanjiName = "\x92\xA0\x95\xEB\x8F\x91";  // 帳簿書, no extension
  struct Case { std::string name, expected; } cases[] = {
      {"memo.txt", "memo"},
      {"README", "RE"},          // no extension: still four characters less
      {"abc", ""},               // shorter than four: nothing is left
      {"", ""},
      {memo + ".txt", memo},
      // Double-byte characters count as one each: no byte of a character is left behind.
      {kanjiName + "ab", "\x92\xA0"},
      {"x" + memo + memo, "x"},  // five characters: one stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DropLastCharacters(c.name, 4), c.expected) << c.name;
    EXPECT_EQ(PlainOutputPath("F", c.name), "F\\" + c.expected + ".wav") << c.name;
  }
}

TEST(ConverterCommand, QuotedPathsOfAnyLength) {
  EXPECT_EQ(ConverterPath("C:\\Program Files\\Recitara"), "C:\\Program Files\\Recitara\\HFAudio\\HFAudio.exe");
  EXPECT_EQ(ConverterCommandLine("C:\\p\\HFAudio.exe", "C:\\d\\a b.wav", "C:\\d\\a b.mp3"),
            "\"C:\\p\\HFAudio.exe\" \"C:\\d\\a b.wav\" \"C:\\d\\a b.mp3\"");
  // Well past the 552 bytes an old buffer held: nothing is cut.
  const std::string longFolder = "C:\\" + std::string(300, 'f');
  const std::string wav = longFolder + "\\" + std::string(200, 'n') + ".wav";
  const std::string line = ConverterCommandLine(ConverterPath(longFolder), wav, Mp3PathOf(wav));
  EXPECT_GT(line.size(), 552u);
  EXPECT_EQ(line, "\"" + longFolder + "\\HFAudio\\HFAudio.exe\" \"" + wav + "\" \"" + Mp3PathOf(wav) + "\"");
}

TEST(Preview, SentencesAndFiles) {
  EXPECT_EQ(PreviewSentence(1), u"\u97F3\u58F0\u0031\u0020\u3053\u306E\u58F0\u3067\u9332\u97F3\u3092\u884C\u3044\u307E\u3059");
  EXPECT_EQ(PreviewSentence(2), u"\u97F3\u58F0\u0032\u0020\u3053\u306E\u58F0\u3067\u9332\u97F3\u3092\u884C\u3044\u307E\u3059");
  EXPECT_EQ(PreviewFileName(1), "Test1.wav");
  EXPECT_EQ(PreviewFileName(2), "Test2.wav");
}

// ---- The job, against a platform that keeps its files in memory ----

enum class Converter { Succeeds, Missing, WontStart, Fails, FailsLeavingOutput, ExitsZeroWithoutOutput, EndedByCancel };

const std::string kConverterPath = "C:\\prog\\HFAudio\\HFAudio.exe";

class FakePlatform : public JobPlatform {
public:
  std::map<std::string, long long> files;
  std::map<std::string, std::string> written;  // what WriteFile wrote
  std::set<std::string> unreadable;  // display names whose decoding fails
  int quality = 0;
  Converter converter = Converter::Succeeds;
  int cancelAtCheck = 0;  // the n-th look at the request (1-based) finds one; 0: never
  int cancelWhileRecording = 0;  // the n-th recording (1-based) is cancelled while spoken; 0: none
  bool pendingAtStart = false;
  int checks = 0;
  bool cancel = false;
  long long nowMs = 0;
  LocalTime base{2025, 1, 2, 3, 4, 5};
  std::vector<std::pair<std::string, int>> recordings;  // path, format code
  std::vector<std::string> commandLines;
  std::vector<int> sleeps;
  int aborts = 0;
  std::string decoded;
  std::map<std::string, std::string> texts;  // display name to its Shift_JIS text; "本文。" otherwise
  std::vector<std::u16string> spokenTexts;
  VoicePace pace{0.1, 0.1, 0.1};  // 600 characters a minute, kanji, kana or pause
  int paceMeasurements = 0;
  bool voice2 = false;             // the sources are read with voice 2 on
  VoicePace pace2{0.1, 0.1, 0.1};  // voice 2's, in its markup
  int pace2Measurements = 0;
  int incompleteRecording = 0;  // the n-th recording (1-based) cannot be written whole; 0: none
  std::vector<JobProgress> progress;

  bool CancelRequested() override {
    ++checks;
    if (pendingAtStart && checks == 1) cancel = true;
    if (cancelAtCheck != 0 && checks == cancelAtCheck) cancel = true;
    return cancel;
  }
  void ClearCancelRequest() override { cancel = false; }
  bool FileExists(const std::string& p) override {
    if (p == kConverterPath) return converter != Converter::Missing;
    return files.count(p) != 0;
  }
  long long FileSize(const std::string& p) override { return files.count(p) ? files[p] : -1; }
  void RemoveFile(const std::string& p) override { files.erase(p); }
  LocalTime Now() override {
    LocalTime t = base;
    long long s = t.second + nowMs / 1000;
    t.second = static_cast<int>(s % 60);
    t.minute += static_cast<int>(s / 60);
    return t;
  }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    nowMs += ms;
  }
  bool WriteFile(const std::string& p, std::string_view bytes) override {
    files[p] = static_cast<long long>(bytes.size());
    written[p] = std::string(bytes);
    return true;
  }
  bool Decode(const Source& s, const JobSettings& settings, text::PreparedText& out) override {
    if (unreadable.count(s.displayName)) return false;
    decoded = s.clipboard ? "clipboard" : s.fullPath;
    const auto text = texts.find(s.displayName);
    std::string sjis = text != texts.end() ? text->second : "\x96\x7B\x95\xB6\x81\x42";
    // With the clean-up on, the text's own passes, as the program's decoding runs them.
    if (settings.aozora) out = text::PrepareText(std::move(sjis), settings.Passes());
    else out.sjis = std::move(sjis);
    return true;
  }
  TrackRecording Record(const std::string& wav, const std::u16string& text, bool, int code) override {
    recordings.emplace_back(wav, code);
    spokenTexts.push_back(text);
    nowMs += 200;  // speaking takes time
    // The user cancels while this recording is spoken, or did before it began: the voice
    // stops with the file part-written.
    if (static_cast<int>(recordings.size()) == cancelWhileRecording) cancel = true;
    if (cancel) {
      files[wav] = 400;
      return {RecordEnd::Stopped, 400};
    }
    if (static_cast<int>(recordings.size()) == incompleteRecording) {
      files[wav] = 700;
      return {RecordEnd::Incomplete, 700};
    }
    files[wav] = 1000;
    return {RecordEnd::Complete, 1000};
  }
  VoicePace MeasuredPace(const std::optional<text::Voice2Settings>& second) override {
    if (second) {
      EXPECT_EQ(second->voiceName, "Voice Two");
      ++pace2Measurements;
      return pace2;
    }
    ++paceMeasurements;
    return pace;
  }
  void ShowProgress(const JobProgress& p) override { progress.push_back(p); }
  void AbortRecording() override { ++aborts; }
  ProcessRun RunProcess(const std::string& line) override {
    commandLines.push_back(line);
    // The MP3 path is the third quoted argument.
    const size_t end = line.rfind('"');
    const size_t begin = line.rfind('"', end - 1) + 1;
    const std::string mp3 = line.substr(begin, end - begin);
    using End = ProcessRun::End;
    switch (converter) {
      case Converter::Succeeds: files[mp3] = 300; return {End::Exited, 0};
      case Converter::Missing:
      case Converter::WontStart: return {End::NotStarted, 0};
      case Converter::Fails: return {End::Exited, 1};
      case Converter::FailsLeavingOutput: files[mp3] = 10; return {End::Exited, 2};
      case Converter::ExitsZeroWithoutOutput: files[mp3] = 0; return {End::Exited, 0};
      case Converter::EndedByCancel:
        // The user cancels while the converter is half-way through the file.
        files[mp3] = 10;
        cancel = true;
        return {End::Cancelled, 0};
    }
    return {};
  }

  std::set<std::string> Names() const {
    std::set<std::string> out;
    for (const auto& [path, size] : files) out.insert(path.substr(kFolder.size() + 1));
    return out;
  }
};

const JobConfig kConfig{kFolder, kConverterPath, kWavLimitBytes, {}};

// The job with the settings the fake stands for: its quality row, voice 2 when it is on.
JobOutcome RunJob(FakePlatform& p, const std::vector<Source>& sources, JobConfig config = kConfig) {
  config.settings.qualityPosition = p.quality;
  if (p.voice2) config.settings.voice2 = text::Voice2Settings{"Voice Two", 20, 0, 10};
  return RunRecordingJob(sources, config, p);
}

std::vector<Source> Entries(std::initializer_list<const char*> names) {
  std::vector<Source> out;
  for (const char* n : names) out.push_back(Source{false, n, std::string("D:\\texts\\") + n});
  return out;
}

TEST(RecordingJob, RecordsEveryEntryInOrderWithTheChosenFormat) {
  FakePlatform p;
  p.quality = 3;
  JobOutcome out = RunJob(p, Entries({"a.txt", "b.txt", "c.rtf"}));
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_EQ(out.recorded, (std::vector<size_t>{0, 1, 2}));
  EXPECT_TRUE(out.skipped.empty());
  ASSERT_EQ(p.recordings.size(), 3u);
  EXPECT_EQ(p.recordings[0], std::make_pair(kFolder + "\\a.wav", 12));
  EXPECT_EQ(p.recordings[2], std::make_pair(kFolder + "\\c.wav", 12));
  EXPECT_EQ(p.Names(), (std::set<std::string>{"a.wav", "b.wav", "c.wav"}));
  EXPECT_TRUE(p.commandLines.empty());
  // No name was taken: the only wait is the final one.
  EXPECT_EQ(p.sleeps, (std::vector<int>{kFinalPauseMs}));
}

TEST(RecordingJob, SameBaseNameTwiceGetsATimeStampAfterAPause) {
  FakePlatform p;
  JobOutcome out = RunJob(p, Entries({"memo.txt", "memo.rtf"}));
  EXPECT_EQ(out.end, JobEnd::Finished);
  // The first recording took 200 ms of the fake clock: still 3:04:05.
  EXPECT_EQ(p.Names(), (std::set<std::string>{"memo.wav", "memo" + StampOf(2025, 1, 2, 3, 4, 5) + ".wav"}));
  EXPECT_EQ(p.sleeps, (std::vector<int>{kTimeStampPauseMs, kFinalPauseMs}));
}

TEST(RecordingJob, ATakenTimeStampWaitsForTheNextSecond) {
  FakePlatform p;
  const std::string stamped = "memo" + StampOf(2025, 1, 2, 3, 4, 5) + ".wav";
  p.files[kFolder + "\\memo.wav"] = 5;
  p.files[kFolder + "\\" + stamped] = 7;
  RunJob(p, Entries({"memo.txt"}));
  EXPECT_EQ(p.files[kFolder + "\\" + stamped], 7) << "an earlier recording was replaced";
  EXPECT_EQ(p.files.count(kFolder + "\\memo" + StampOf(2025, 1, 2, 3, 4, 6) + ".wav"), 1u);
}

TEST(RecordingJob, ClipboardIsAlwaysTimeStampedAndNeverReplaced) {
  FakePlatform p;
  const std::vector<Source> clip{Source{true, "", ""}};
  RunJob(p, clip);
  const std::string first = "ClipText" + StampOf(2025, 1, 2, 3, 4, 5) + ".wav";
  EXPECT_EQ(p.Names(), std::set<std::string>{first});
  // Within the same second again: the next second's name, no pause of the entries' kind.
  p.nowMs = 0;
  p.sleeps.clear();
  RunJob(p, clip);
  EXPECT_EQ(p.Names(), (std::set<std::string>{first, "ClipText" + StampOf(2025, 1, 2, 3, 4, 6) + ".wav"}));
  EXPECT_EQ(p.sleeps.back(), kFinalPauseMs);
  for (size_t i = 0; i + 1 < p.sleeps.size(); ++i) EXPECT_LT(p.sleeps[i], kTimeStampPauseMs);
}

TEST(RecordingJob, NameIsTakenByItsWaveOrInMp3ModeItsMp3) {
  struct Case {
    const char* existing;
    int quality;
    bool stamped;
  } cases[] = {
      {nullptr, 0, false},     {"memo.wav", 0, true},  {"memo.mp3", 0, false},
      {nullptr, 10, false},    {"memo.wav", 10, true}, {"memo.mp3", 10, true},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    if (c.existing) p.files[kFolder + "\\" + c.existing] = 9;
    const auto [paths, stamped] = ChooseTrackPaths(Entries({"memo.txt"})[0], 1, IsMp3Quality(c.quality), kConfig, p);
    EXPECT_EQ(stamped, c.stamped) << (c.existing ? c.existing : "-") << " quality " << c.quality;
    EXPECT_EQ(paths.front() == kFolder + "\\memo.wav", !c.stamped);
  }
}

TEST(RecordingJob, Mp3ModeKeepsTheWaveUnlessTheConversionSucceeded) {
  struct Case {
    Converter converter;
    std::set<std::string> left;
    size_t runs;
  } cases[] = {
      {Converter::Succeeds, {"a.mp3", "b.mp3"}, 2},
      {Converter::Missing, {"a.wav", "b.wav"}, 0},
      {Converter::WontStart, {"a.wav", "b.wav"}, 2},
      {Converter::Fails, {"a.wav", "b.wav"}, 2},
      // What a failed converter left would be listed and would keep the name taken.
      {Converter::FailsLeavingOutput, {"a.wav", "b.wav"}, 2},
      {Converter::ExitsZeroWithoutOutput, {"a.wav", "b.wav"}, 2},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.quality = 10;
    p.converter = c.converter;
    JobOutcome out = RunJob(p, Entries({"a.txt", "b.txt"}));
    EXPECT_EQ(out.end, JobEnd::Finished);
    EXPECT_EQ(p.Names(), c.left) << static_cast<int>(c.converter);
    EXPECT_EQ(out.converterMissing, c.converter == Converter::Missing) << static_cast<int>(c.converter);
    EXPECT_EQ(out.recorded, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(p.recordings.size(), 2u);
    EXPECT_EQ(p.recordings[0].second, 24);
    ASSERT_EQ(p.commandLines.size(), c.runs);
    if (c.runs) {
      EXPECT_EQ(p.commandLines[0], "\"C:\\prog\\HFAudio\\HFAudio.exe\" \"" + kFolder + "\\a.wav\" \"" + kFolder + "\\a.mp3\"");
    }
  }
}

// The converter of the second of three entries is ended by a cancel: the first MP3 stays,
// the second keeps its wave file and loses its half-written MP3, the third never starts.
TEST(RecordingJob, CancelWhileConvertingEndsTheJobKeepingTheWave) {
  struct Script : FakePlatform {
    ProcessRun RunProcess(const std::string& line) override {
      converter = commandLines.size() == 1 ? Converter::EndedByCancel : Converter::Succeeds;
      return FakePlatform::RunProcess(line);
    }
  } p;
  p.quality = 10;
  JobOutcome out = RunJob(p, Entries({"1.txt", "2.txt", "3.txt"}));
  EXPECT_EQ(out.end, JobEnd::Cancelled);
  EXPECT_EQ(p.Names(), (std::set<std::string>{"1.mp3", "2.wav"}));
  EXPECT_EQ(out.recorded, (std::vector<size_t>{0}));
  EXPECT_EQ(p.recordings.size(), 2u);
  EXPECT_FALSE(p.cancel) << "the request outlived its job";
}

// The converter stands beside the program; without it the job says so once, however many
// sources it recorded, and keeps every wave file.
TEST(RecordingJob, AMissingConverterIsReportedAndNotRun) {
  FakePlatform p;
  p.quality = 10;
  p.converter = Converter::Missing;
  JobOutcome out = RunJob(p, Entries({"a.txt", "b.txt", "c.txt"}));
  EXPECT_TRUE(out.converterMissing);
  EXPECT_TRUE(p.commandLines.empty());
  EXPECT_EQ(p.Names(), (std::set<std::string>{"a.wav", "b.wav", "c.wav"}));

  FakePlatform wave;
  wave.converter = Converter::Missing;
  EXPECT_FALSE(RunJob(wave, Entries({"a.txt"})).converterMissing) << "wave mode needs none";
}

TEST(RecordingJob, Mp3ModeNeverOverwritesAnEarlierMp3) {
  FakePlatform p;
  p.quality = 10;
  p.files[kFolder + "\\memo.mp3"] = 777;
  RunJob(p, Entries({"memo.txt"}));
  EXPECT_EQ(p.files[kFolder + "\\memo.mp3"], 777);
  EXPECT_EQ(p.Names(), (std::set<std::string>{"memo.mp3", "memo" + StampOf(2025, 1, 2, 3, 4, 5) + ".mp3"}));
}

TEST(RecordingJob, UnreadableSourcesAreSkippedAndCounted) {
  FakePlatform p;
  p.unreadable = {"b.txt", "d.txt"};
  JobOutcome out = RunJob(p, Entries({"a.txt", "b.txt", "c.txt", "d.txt"}));
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_EQ(out.recorded, (std::vector<size_t>{0, 2}));
  EXPECT_EQ(out.skipped, (std::vector<size_t>{1, 3}));
  EXPECT_EQ(p.Names(), (std::set<std::string>{"a.wav", "c.wav"}));
}

// Cancelling at each check point of a job of five entries. Checks are counted: 1 is the
// start, then one for each source as it is decoded (the plan), then one for each as it is
// recorded, then the final one after the pause. A cancel while a source is spoken stops
// its voice.
TEST(RecordingJob, CancelAtEachCheckPointLeavesWhatTheRulesSay) {
  struct Case {
    const char* point;
    int quality;
    int check;      // or
    int recording;  // cancelled while spoken
    std::set<std::string> left;
    std::vector<size_t> recorded;
    size_t tracks;
  } cases[] = {
      {"start", 0, 1, 0, {}, {}, 0},
      // Nothing is recorded before every source is planned.
      {"third decoded", 0, 1 + 3, 0, {}, {}, 0},
      {"third spoken", 0, 0, 3, {"1.wav", "2.wav"}, {0, 1}, 2},
      // Spoken whole before the request was seen: a finished recording stays.
      {"third recorded", 0, 1 + 5 + 3, 0, {"1.wav", "2.wav", "3.wav"}, {0, 1}, 3},
      {"final, wave mode", 0, 1 + 5 + 5 + 1, 0, {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"}, {0, 1, 2, 3, 4}, 5},
      {"third decoded, mp3", 10, 1 + 3, 0, {}, {}, 0},
      {"third spoken, mp3", 10, 0, 3, {"1.mp3", "2.mp3"}, {0, 1}, 2},
      {"third recorded, mp3", 10, 1 + 5 + 3, 0, {"1.mp3", "2.mp3", "3.wav"}, {0, 1}, 3},
      // After the last track is finished a cancel changes nothing on disk.
      {"final, mp3", 10, 1 + 5 + 5 + 1, 0, {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"}, {0, 1, 2, 3, 4}, 5},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.quality = c.quality;
    p.cancelAtCheck = c.check;
    p.cancelWhileRecording = c.recording;
    JobOutcome out = RunJob(p, Entries({"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}));
    EXPECT_EQ(out.end, JobEnd::Cancelled) << c.point;
    EXPECT_EQ(p.Names(), c.left) << c.point;
    EXPECT_FALSE(p.cancel) << c.point << ": the request outlived its job";
    EXPECT_EQ(p.aborts, c.check == 1 ? 1 : 0) << c.point;
    EXPECT_EQ(out.recorded, c.recorded) << c.point;
    EXPECT_EQ(out.tracks, c.tracks) << c.point;
    // Stopped while spoken: the job goes no further, no converter is run for it.
    EXPECT_EQ(p.recordings.empty(), c.tracks == 0 && !c.recording) << c.point;
    if (c.recording) {
      EXPECT_EQ(p.recordings.size(), 3u) << c.point;
      EXPECT_EQ(p.commandLines.size(), c.quality == 10 ? 2u : 0u) << c.point;
    }
  }
}

TEST(RecordingJob, FinalCancelInWaveModeSparesAnEarlierMp3OfTheSameName) {
  FakePlatform p;
  p.files[kFolder + "\\memo.mp3"] = 777;  // an earlier MP3 recording
  p.cancelAtCheck = 1 + 2 + 1;
  JobOutcome out = RunJob(p, Entries({"memo.txt"}));
  EXPECT_EQ(out.end, JobEnd::Cancelled);
  EXPECT_EQ(p.Names(), (std::set<std::string>{"memo.mp3", "memo.wav"}));
}

TEST(RecordingJob, FinalCancelInMp3ModeWhoseConversionFailedKeepsTheWave) {
  FakePlatform p;
  p.quality = 10;
  p.converter = Converter::Fails;
  p.cancelAtCheck = 1 + 2 + 1;
  RunJob(p, Entries({"memo.txt"}));
  EXPECT_EQ(p.Names(), std::set<std::string>{"memo.wav"});
}

TEST(RecordingJob, ASkippedLastSourceDoesNotMakeTheFinalCancelDeleteAnEarlierMp3) {
  FakePlatform p;
  p.quality = 10;
  p.unreadable = {"b.txt"};
  p.cancelAtCheck = 1 + 2 + 1;  // a.txt: 2 checks; b.txt: none (skipped); then the final one
  RunJob(p, Entries({"a.txt", "b.txt"}));
  EXPECT_EQ(p.Names(), std::set<std::string>{"a.mp3"});
}

// ---- Tracks ----

// 600 spoken characters in sentences of six; at the fake's 600 a minute, one minute.
const std::string kSentence = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x42";  // あいうえお。
std::string Sentences(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kSentence;
  return s;
}

JobConfig SplitConfig(int minutes) {
  JobConfig c = kConfig;
  c.settings.split.minutes = minutes;
  return c;
}

// What each row of the split box cuts; the recording core may be handed a row that never
// went through the settings' check, which cuts nothing.
TEST(TrackSplitRows, WhatEachRowCuts) {
  struct Case {
    int row;
    int minutes;
    bool atHeadings;
  } cases[] = {{0, 0, false},  {1, 0, true},  {2, 10, false},       {3, 20, false},       {4, 30, false},
               {5, 60, false}, {6, 0, false}, {-1, 0, false},       {INT32_MIN, 0, false}, {INT32_MAX, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SplitOfRow(c.row).minutes, c.minutes) << c.row;
    EXPECT_EQ(SplitOfRow(c.row).atHeadings, c.atHeadings) << c.row;
  }
}

TEST(TrackNames, NumberedWithAsManyDigitsAsTheCountNeeds) {
  const std::string wav = kFolder + "\\memo.wav";
  EXPECT_EQ(TrackPath(wav, 1, 1), wav);
  EXPECT_EQ(TrackPath(wav, 1, 2), kFolder + "\\memo_01.wav");
  EXPECT_EQ(TrackPath(wav, 12, 99), kFolder + "\\memo_12.wav");
  EXPECT_EQ(TrackPath(wav, 7, 100), kFolder + "\\memo_007.wav");
  EXPECT_EQ(TrackPath(wav, 1000, 1000), kFolder + "\\memo_1000.wav");
}

TEST(TrackNames, ASetIsPlainOrWhollyTimeStamped) {
  const Source memo{false, "memo.txt", "C:\\t\\memo.txt"};
  {
    FakePlatform p;
    const auto [paths, stamped] = ChooseTrackPaths(memo, 3, false, kConfig, p);
    EXPECT_FALSE(stamped);
    EXPECT_EQ(paths, (std::vector<std::string>{kFolder + "\\memo_01.wav", kFolder + "\\memo_02.wav",
                                               kFolder + "\\memo_03.wav"}));
  }
  // One name of the set taken (its MP3, in MP3 mode): every name is stamped, none mixed.
  for (const char* taken : {"\\memo_03.wav", "\\memo_02.mp3"}) {
    FakePlatform p;
    p.files[kFolder + taken] = 1;
    const auto [paths, stamped] = ChooseTrackPaths(memo, 3, true, kConfig, p);
    EXPECT_TRUE(stamped) << taken;
    const std::string stamp = StampOf(2025, 1, 2, 3, 4, 5);
    EXPECT_EQ(paths, (std::vector<std::string>{kFolder + "\\memo" + stamp + "_01.wav",
                                               kFolder + "\\memo" + stamp + "_02.wav",
                                               kFolder + "\\memo" + stamp + "_03.wav"}))
        << taken;
  }
  // A stamped set that is taken waits for the next second.
  FakePlatform p;
  p.files[kFolder + "\\memo_01.wav"] = 1;
  p.files[kFolder + "\\memo" + StampOf(2025, 1, 2, 3, 4, 5) + "_02.wav"] = 1;
  EXPECT_EQ(ChooseTrackPaths(memo, 2, false, kConfig, p).first.front(),
            kFolder + "\\memo" + StampOf(2025, 1, 2, 3, 4, 6) + "_01.wav");
  // The clipboard's set is always stamped.
  FakePlatform clip;
  EXPECT_EQ(ChooseTrackPaths(Source{true, "", ""}, 2, false, kConfig, clip).first.back(),
            kFolder + "\\ClipText" + StampOf(2025, 1, 2, 3, 4, 5) + "_02.wav");
}

TEST(TrackLimit, FiguresOfTheWaveFormat) {
  EXPECT_EQ(BytesPerSecondOfCode(24), 192000u);  // 48 kHz, 16 bits, stereo
  EXPECT_EQ(BytesPerSecondOfCode(7), 22050u);    // 11.025 kHz, 16 bits, mono
  EXPECT_EQ(BytesPerSecondOfCode(0), 0u);
  // At 48 kHz stereo the limit holds about 6 hours 12 minutes; a track is kept to 80% of it.
  const VoicePace pace{0.2, 0.5, 0.6};
  EXPECT_NEAR(MaxTrackLength(pace, 24, kWavLimitBytes) * 0.2 / 3600, 6.2 * 0.8, 0.05);
  EXPECT_DOUBLE_EQ(LengthForMinutes(pace, 10), 3000.0);
  EXPECT_DOUBLE_EQ(KanjiWeight(pace), 2.5);
  EXPECT_DOUBLE_EQ(PauseWeight(pace), 3.0);
  EXPECT_DOUBLE_EQ(EstimatedSeconds({10, 20, 5}, pace), 12.0);  // 10 kanji, 20 others, 5 pauses
  EXPECT_EQ(MaxTrackLength(VoicePace{}, 24, kWavLimitBytes), 0.0) << "no pace, no figure";
  // The slowest pace (a second a kana, three a kanji) is slower than any voice: a shorter
  // text never needs measuring.
  EXPECT_FALSE(MayPassLimit({0, 10000}, 24, kWavLimitBytes));
  EXPECT_TRUE(MayPassLimit({0, 20000}, 24, kWavLimitBytes));
  EXPECT_TRUE(MayPassLimit({6000, 0}, 24, kWavLimitBytes));
}

TEST(TrackJob, CutByMinutesNamedAsASetWithProgress) {
  FakePlatform p;
  p.texts["novel.txt"] = Sentences(300);  // 1800 characters: three minutes
  const JobOutcome out = RunJob(p, Entries({"novel.txt", "memo.txt"}), SplitConfig(1));
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_EQ(p.Names(), (std::set<std::string>{"novel_01.wav", "novel_02.wav", "novel_03.wav", "memo.wav"}));
  EXPECT_EQ(out.tracks, 4u);
  EXPECT_FALSE(out.splitForLimit);
  EXPECT_EQ(p.paceMeasurements, 2);  // asked for each source; the platform keeps the figure
  ASSERT_EQ(p.progress.size(), 4u);
  const std::string file = "\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x40", track = "\x83\x67\x83\x89\x83\x62\x83\x4E\x81\x40";
  const char* expected[] = {"1/2 F1/3 T0%", "1/2 F2/3 T33%", "1/2 F3/3 T66%", "2/2 F1/1 T0%"};
  for (int k = 0; k < 4; ++k) {
    std::string e = expected[k];
    e.replace(e.find(" F"), 2, " " + file);
    e.replace(e.find(" T"), 2, " " + track);
    EXPECT_EQ(ProgressText(p.progress[k], -1), e) << k;
  }
  // Half-way through track 2 as the voice tells it: a third and half a third.
  EXPECT_EQ(ProgressPercent(p.progress[1], static_cast<long>(p.progress[1].trackUnits / 2)), 50);
  EXPECT_EQ(ProgressPercent(p.progress[1], 1 << 30), 66) << "a position past the text is the track's end";
  // Each track speaks its piece.
  ASSERT_EQ(p.spokenTexts.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.spokenTexts[k].size(), 600u) << k;
}

TEST(TrackJob, NoSplittingAskedAndFarFromTheLimitMeasuresNothing) {
  FakePlatform p;
  p.texts["novel.txt"] = Sentences(300);
  const JobOutcome out = RunJob(p, Entries({"novel.txt"}));
  EXPECT_EQ(p.Names(), std::set<std::string>{"novel.wav"});
  EXPECT_EQ(p.paceMeasurements, 0);
  EXPECT_EQ(out.tracks, 1u);
}

// A lowered limit stands for the 4 GiB one: at 11.025 kHz mono (22,050 bytes a second) and
// 600 characters a minute, 5 MB holds about 224 s, 80% of it about 1790 characters.
TEST(TrackJob, TheLimitCutsEvenWhenNoSplittingIsAsked) {
  FakePlatform p;
  p.texts["novel.txt"] = Sentences(1000);  // 6000 characters: ten minutes
  JobConfig config = kConfig;
  config.wavLimitBytes = 5'000'000;
  const JobOutcome out = RunJob(p, Entries({"novel.txt"}), config);
  EXPECT_EQ(out.tracks, 4u);
  EXPECT_TRUE(out.splitForLimit);
  const double max = MaxTrackLength(p.pace, 7, config.wavLimitBytes);
  for (const std::u16string& t : p.spokenTexts) EXPECT_LE(static_cast<double>(t.size()), max);
  // Unmeasurable: the slowest pace, so more tracks but never one over the limit.
  FakePlatform slow;
  slow.texts["novel.txt"] = Sentences(1000);
  slow.pace = {};
  EXPECT_GT(RunJob(slow, Entries({"novel.txt"}), config).tracks, 4u);
}

// Passages in 「」 are spoken by voice 2 at its own pace, here four times slower than voice
// 1's: a track cut for the limit must be measured with both. 6000 characters, nine in ten
// inside brackets, at 11.025 kHz mono and a 5 MB limit: voice 1 alone would call the text
// ten minutes and make four tracks, while it takes nearly 37.
TEST(TrackJob, TheLimitWeighsEachVoiceByItsOwnPace) {
  const std::string open = "\x81\x75", close = "\x81\x76";  // 「 」
  std::string novel;
  for (int i = 0; i < 100; ++i) novel += kSentence + open + Sentences(9) + close;
  JobConfig config = kConfig;
  config.wavLimitBytes = 5'000'000;
  // A track's seconds as the two voices speak it: voice 2 inside its markup's voice element.
  auto seconds = [](const std::u16string& markup, double first, double second) {
    double total = 0;
    int depth = 0;
    for (std::size_t i = 0; i < markup.size(); ++i) {
      if (markup[i] == u'<') {
        const std::size_t end = markup.find(u'>', i);
        if (markup.compare(i, 6, u"<voice") == 0) ++depth;
        if (markup.compare(i, 7, u"</voice") == 0) --depth;
        i = end;
      } else if (markup[i] != u'\r' && markup[i] != u'\n') {
        total += depth > 0 ? second : first;
      }
    }
    return total;
  };
  FakePlatform p;
  p.voice2 = true;
  p.pace2 = {0.4, 0.4, 0.4};
  p.texts["novel.txt"] = novel;
  const JobOutcome out = RunJob(p, Entries({"novel.txt"}), config);
  EXPECT_EQ(out.end, JobEnd::Finished);
  EXPECT_EQ(p.paceMeasurements, 1);
  EXPECT_EQ(p.pace2Measurements, 1);
  EXPECT_TRUE(out.splitForLimit);
  // 600 of voice 1 at 0.1 s and 5400 of voice 2 at 0.4 s: 2220 s; a track may hold 80% of
  // the 224 s the limit gives, so no fewer than 13 tracks.
  EXPECT_GE(out.tracks, 13u);
  EXPECT_LE(out.tracks, 16u);
  const double limitSeconds = 5'000'000.0 / 22050;
  for (const std::u16string& t : p.spokenTexts) EXPECT_LT(seconds(t, 0.1, 0.4), limitSeconds);

  // Voice 2 off: only voice 1 is measured, and the brackets weigh as the rest.
  FakePlatform one;
  one.pace2 = {0.4, 0.4, 0.4};
  one.texts["novel.txt"] = novel;
  EXPECT_EQ(RunJob(one, Entries({"novel.txt"}), config).tracks, 4u);
  EXPECT_EQ(one.pace2Measurements, 0);

  // Voice 2 that cannot be measured: the slowest pace stands in for it.
  FakePlatform unknown;
  unknown.voice2 = true;
  unknown.pace2 = {};
  unknown.texts["novel.txt"] = novel;
  EXPECT_GT(RunJob(unknown, Entries({"novel.txt"}), config).tracks, out.tracks);
}

// A track whose text could not all be written (the stream refused to grow): the job ends as
// failed there, keeps that file as it is and what came before, and goes no further.
TEST(RecordingJob, ATrackThatCouldNotBeWrittenWholeEndsTheJobAsFailed) {
  for (int quality : {0, 10}) {
    FakePlatform p;
    p.quality = quality;
    p.incompleteRecording = 2;
    const JobOutcome out = RunJob(p, Entries({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(out.end, JobEnd::Failed) << quality;
    EXPECT_EQ(out.incompleteFile, kFolder + "\\b.wav") << quality;
    EXPECT_EQ(p.files[kFolder + "\\b.wav"], 700) << quality << ": kept as it is";
    const std::string first = quality == 10 ? "a.mp3" : "a.wav";
    EXPECT_EQ(p.Names(), (std::set<std::string>{first, "b.wav"})) << quality;
    EXPECT_EQ(p.recordings.size(), 2u) << quality;
    EXPECT_EQ(p.commandLines.size(), quality == 10 ? 1u : 0u) << quality << ": the part is not converted";
    EXPECT_EQ(out.recorded, (std::vector<size_t>{0})) << quality;
    EXPECT_EQ(out.tracks, 2u) << quality;
    EXPECT_EQ(p.sleeps, std::vector<int>{}) << quality << ": no final pause";
  }
}

TEST(TrackJob, CancelDuringTrackTwoKeepsTrackOneOnly) {
  for (int quality : {0, 10}) {
    FakePlatform p;
    p.quality = quality;
    p.texts["novel.txt"] = Sentences(300);
    p.cancelWhileRecording = 2;
    const JobOutcome out = RunJob(p, Entries({"novel.txt"}), SplitConfig(1));
    EXPECT_EQ(out.end, JobEnd::Cancelled);
    EXPECT_EQ(p.Names(), std::set<std::string>{quality == 10 ? "novel_01.mp3" : "novel_01.wav"}) << quality;
    EXPECT_EQ(out.tracks, 1u);
  }
}

// Esc in the pause after the last track of a set: every track is finished and stays.
TEST(TrackJob, CancelInTheFinalPauseKeepsEveryTrack) {
  for (int quality : {0, 10}) {
    FakePlatform p;
    p.quality = quality;
    p.texts["novel.txt"] = Sentences(300);
    p.cancelAtCheck = 1 + 1 + 3 + 1;  // the start, decoded, one a track, then the final one
    const JobOutcome out = RunJob(p, Entries({"novel.txt"}), SplitConfig(1));
    EXPECT_EQ(out.end, JobEnd::Cancelled) << quality;
    EXPECT_FALSE(p.cancel) << quality;
    const std::string ext = quality == 10 ? ".mp3" : ".wav";
    EXPECT_EQ(p.Names(), (std::set<std::string>{"novel_01" + ext, "novel_02" + ext, "novel_03" + ext})) << quality;
    EXPECT_EQ(out.tracks, 3u) << quality;
  }
}

// Where the user is put after a job: the first file it made and kept, as it is named on
// disk when the job ends.
TEST(RecordingJob, TheFirstFileTheJobMadeIsNamed) {
  struct Case {
    const char* what;
    int quality;
    Converter converter;
    std::set<std::string> unreadable;
    int minutes;
    int cancelWhileRecording;
    std::string first;  // empty: none
  } cases[] = {
      {"wave", 0, Converter::Succeeds, {}, 0, 0, "a.wav"},
      {"mp3", 10, Converter::Succeeds, {}, 0, 0, "a.mp3"},
      {"mp3 that failed", 10, Converter::Fails, {}, 0, 0, "a.wav"},
      {"first unreadable", 0, Converter::Succeeds, {"a.txt"}, 0, 0, "b.wav"},
      {"tracks", 0, Converter::Succeeds, {}, 1, 0, "a_01.wav"},
      {"cancelled in the second", 0, Converter::Succeeds, {}, 0, 2, "a.wav"},
      {"cancelled in the first", 0, Converter::Succeeds, {}, 0, 1, ""},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.quality = c.quality;
    p.converter = c.converter;
    p.unreadable = c.unreadable;
    p.cancelWhileRecording = c.cancelWhileRecording;
    p.texts["a.txt"] = Sentences(300);
    const JobOutcome out = RunJob(p, Entries({"a.txt", "b.txt"}), SplitConfig(c.minutes));
    EXPECT_EQ(out.firstFile, c.first.empty() ? "" : kFolder + "\\" + c.first) << c.what;
    if (!c.first.empty()) {
      EXPECT_EQ(p.files.count(out.firstFile), 1u) << c.what << ": kept";
    }
  }
}

TEST(TrackJob, TheEndTellsTracksOnlyWhenASourceWasCut) {
  JobOutcome out;
  out.recorded = {0, 1};
  out.tracks = 2;
  EXPECT_FALSE(AnnouncesTracks(out));
  out.tracks = 12;
  EXPECT_TRUE(AnnouncesTracks(out));
}

TEST(TrackJob, ProgressText) {
  EXPECT_EQ(ProgressText({3, 12, 2, 7, 100, 40, 10, 20}, 10),
            "3/12 \x83\x74\x83\x40\x83\x43\x83\x8B\x81\x40" "2/7 \x83\x67\x83\x89\x83\x62\x83\x4E\x81\x40" "45%");
}

namespace {
const std::string kTrackDone = "\x83\x67\x83\x89\x83\x62\x83\x4E\x8A\xAE\x97\xB9\x81\x40";  // トラック完了　

JobProgress Sums(std::size_t tracksDone, std::size_t tracks, std::size_t spokenDone, std::size_t spoken) {
  JobProgress p{1, 2, 1, 3, 100, 0, 10, 20};
  p.jobTracksDone = tracksDone;
  p.jobTracks = tracks;
  p.jobSpokenDone = spokenDone;
  p.jobSpoken = spoken;
  return p;
}
}  // namespace

// With several workers the line is the job's sums: the tracks finished of all, and the share
// of all the spoken text finished, rounded down so that 100% means every track is written.
TEST(TrackJob, JobProgressTextFromTheSums) {
  struct Case {
    JobProgress progress;
    std::string text;
  };
  const Case cases[] = {
      {Sums(0, 12, 0, 900), "0/12 " + kTrackDone + "0%"},
      {Sums(5, 12, 405, 900), "5/12 " + kTrackDone + "45%"},
      {Sums(11, 12, 899, 900), "11/12 " + kTrackDone + "99%"},
      {Sums(12, 12, 900, 900), "12/12 " + kTrackDone + "100%"},
      {Sums(0, 0, 0, 0), "0/0 " + kTrackDone + "0%"},  // nothing to speak: no division by zero
      {Sums(1, 1, 50, 40), "1/1 " + kTrackDone + "100%"},  // never past the whole
  };
  for (const Case& c : cases) EXPECT_EQ(JobProgressText(c.progress), c.text) << c.progress.jobSpokenDone;
}

// One worker: the line of today, where the furthest position seen in a track stands while
// the library has forgotten it, and a new track starts from its own beginning.
TEST(TrackJob, ProgressLineOfOneWorkerKeepsTheFurthestPositionInATrack) {
  ProgressLine line(1);
  const JobProgress second{1, 1, 2, 3, 100, 40, 10, 20};
  const JobProgress third{1, 1, 3, 3, 100, 50, 50, 20};
  struct Step {
    const JobProgress* progress;
    long position;
    long shown;
  };
  const Step steps[] = {{&second, -1, -1}, {&second, 10, 10}, {&second, -1, 10}, {&second, 4, 10},
                        {&second, 20, 20}, {&third, -1, -1},  {&third, 10, 10}};
  for (const Step& s : steps) {
    EXPECT_EQ(line.Text(*s.progress, s.position), ProgressText(*s.progress, s.shown))
        << s.progress->track << " at " << s.position;
  }
}

// Several workers: the sums, and a refresh that reads older ones (or none of a track's
// position) never shows less than was shown; the position of a voice is not the job's.
TEST(TrackJob, ProgressLineOfSeveralWorkersNeverGoesBack) {
  ProgressLine line(2);
  struct Step {
    JobProgress progress;
    long position;
    std::string shown;
  };
  const Step steps[] = {
      {Sums(0, 4, 0, 100), -1, "0/4 " + kTrackDone + "0%"},
      {Sums(0, 4, 0, 100), 15, "0/4 " + kTrackDone + "0%"},
      {Sums(1, 4, 30, 100), -1, "1/4 " + kTrackDone + "30%"},
      {Sums(1, 4, 20, 100), -1, "1/4 " + kTrackDone + "30%"},
      {Sums(0, 4, 0, 100), 3, "1/4 " + kTrackDone + "30%"},
      {Sums(3, 4, 75, 100), -1, "3/4 " + kTrackDone + "75%"},
      {Sums(4, 4, 100, 100), -1, "4/4 " + kTrackDone + "100%"},
  };
  std::vector<std::string> shown;
  for (const Step& s : steps) shown.push_back(line.Text(s.progress, s.position));
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], steps[i].shown) << i;
  // A new job's line starts afresh.
  line = ProgressLine(2);
  EXPECT_EQ(line.Text(Sums(0, 2, 0, 10), -1), "0/2 " + kTrackDone + "0%");
}

// The stored "同時に録音する数" as the job's workers: the numbers of the rows as they stand,
// and 自動 (or any value no row stores) the machine's logical processors, between 1 and 8.
TEST(TrackJob, WorkersOfTheStoredSetting) {
  struct Case {
    int stored;
    unsigned processors;
    std::size_t workers;
  };
  const Case cases[] = {
      {1, 2, 1},  {2, 2, 2},  {3, 1, 3},  {4, 16, 4}, {6, 2, 6},  {8, 2, 8},   {8, 64, 8},
      {0, 1, 1},  {0, 2, 2},  {0, 6, 6},  {0, 8, 8},  {0, 15, 8}, {0, 256, 8}, {0, 0, 1},
      {5, 2, 2},  {9, 4, 4},  {-1, 3, 3}, {7, 32, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkersOf(c.stored, c.processors), c.workers) << c.stored << ", " << c.processors;
}

// A voice's pace is measured from the wave file of a sample.
TEST(TrackPace, WaveSecondsAndPace) {
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto wave = [&](std::uint32_t dataSize, std::size_t held, bool list) {
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4);
    std::string w = "RIFF" + le32(0) + "WAVE" + "fmt " + le32(16) + fmt;
    if (list) w += "LIST" + le32(3) + "abc" + std::string(1, '\0');  // odd size, padded
    return w + "data" + le32(dataSize) + std::string(held, '\0');
  };
  EXPECT_DOUBLE_EQ(*WaveSeconds(wave(88200, 88200, false)), 2.0);
  EXPECT_DOUBLE_EQ(*WaveSeconds(wave(88200, 88200, true)), 2.0);
  // A size never filled in (0) or larger than the file: what the file holds.
  EXPECT_DOUBLE_EQ(*WaveSeconds(wave(0, 44100, false)), 1.0);
  EXPECT_DOUBLE_EQ(*WaveSeconds(wave(0xFFFFFFF0u, 44100, false)), 1.0);
  EXPECT_FALSE(WaveSeconds(""));
  EXPECT_FALSE(WaveSeconds("RIFF\0\0\0\0WAVEdata"));
  EXPECT_FALSE(WaveSeconds(std::string("RIFF\0\0\0\0WAVEdata\x10\0\0\0", 16) + std::string(16, '\0'))) << "no format";
  // A chunk claiming more than the file ends the walk instead of wrapping round.
  EXPECT_FALSE(WaveSeconds("RIFF" + le32(0) + "WAVE" + "junk" + le32(0xFFFFFFF8u)));

  // Each sample is heavy in its own kind.
  const text::SpokenMix kana = text::CountSpoken(KanaPaceSample()), kanji = text::CountSpoken(KanjiPaceSample()),
                        pause = text::CountSpoken(PausePaceSample());
  EXPECT_GT(kana.other, 5 * (kana.kanji + kana.pauses));
  EXPECT_EQ(kanji.other + kanji.pauses, 0u);
  EXPECT_GT(pause.pauses, 4u);
  auto seconds = [](const text::SpokenMix& m, const VoicePace& p) { return EstimatedSeconds(m, p); };
  // Whatever the voice, the figures that made the samples' lengths come back: a voice that
  // gives every character 180 ms (the tone voices), and one with heavy kanji and pauses.
  for (const VoicePace truth : {VoicePace{0.18, 0.18, 0.18}, VoicePace{0.14, 0.24, 0.42}}) {
    const VoicePace got = PaceOf(seconds(kana, truth), seconds(kanji, truth), seconds(pause, truth));
    EXPECT_NEAR(got.kanaSeconds, truth.kanaSeconds, 1e-9);
    EXPECT_NEAR(got.kanjiSeconds, truth.kanjiSeconds, 1e-9);
    EXPECT_NEAR(got.pauseSeconds, truth.pauseSeconds, 1e-9);
  }
  EXPECT_FALSE(PaceOf(0.5, 10, 10).known()) << "a stub voice's near-empty file is no measurement";
  EXPECT_FALSE(PaceOf(10, 0.5, 10).known());
  EXPECT_FALSE(PaceOf(1.5, 10, 10).known()) << "a kana figure below nothing is no measurement";
}

// ---- The stages one by one ----

// The plan reads and cuts every source and names every track before a word is recorded.
TEST(JobStages, ThePlanKnowsEveryTrackBeforeAnythingIsRecorded) {
  FakePlatform p;
  p.texts["novel.txt"] = Sentences(300);  // three minutes at the fake's pace
  JobConfig config = SplitConfig(1);
  const JobPlan plan = PlanJob(Entries({"novel.txt", "gone.txt", "memo.txt"}), config, p);
  EXPECT_TRUE(p.recordings.empty());
  EXPECT_FALSE(plan.cancelled);
  EXPECT_EQ(plan.sourceCount, 3u);
  ASSERT_EQ(plan.sources.size(), 3u);
  ASSERT_EQ(plan.tracks.size(), 5u);
  const std::string novel = p.texts["novel.txt"];
  std::size_t end = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const PlannedTrack& t = plan.tracks[k];
    EXPECT_EQ(t.source, 0u);
    EXPECT_EQ(t.number, k + 1);
    EXPECT_EQ(t.wavPath, kFolder + "\\novel_0" + std::to_string(k + 1) + ".wav");
    EXPECT_EQ(t.range.begin, end) << "the tracks follow each other";
    end = t.range.end;
    EXPECT_EQ(t.spoken, 600u);
    EXPECT_NEAR(t.estimatedSeconds, 60.0, 1e-6) << "at the measured pace";
  }
  EXPECT_EQ(end, novel.size()) << "and cover the text whole";
  EXPECT_EQ(plan.tracks[3].wavPath, kFolder + "\\gone.wav");
  EXPECT_EQ(plan.tracks[4].source, 2u);
  EXPECT_EQ(plan.sources[2].position, 2u);
  EXPECT_EQ(plan.sources[0].firstTrack, 0u);
  EXPECT_EQ(plan.sources[0].trackCount, 3u);
  EXPECT_EQ(plan.sources[0].spoken, 1800u);

  FakePlatform skip;
  skip.unreadable = {"gone.txt"};
  const JobPlan skipped = PlanJob(Entries({"novel.txt", "gone.txt", "memo.txt"}), config, skip);
  EXPECT_EQ(skipped.skipped, std::vector<size_t>{1});
  EXPECT_EQ(skipped.sources.size(), 2u);
  EXPECT_EQ(skipped.sources[1].position, 2u);
}

// Names are given for the whole job at once: one given to an earlier source is taken, as a
// file on disk is, and Windows tells names apart by more than the case of their letters.
TEST(JobStages, ANameGivenToAnEarlierSourceIsTaken) {
  FakePlatform p;
  const JobPlan plan = PlanJob(Entries({"Memo.txt", "memo.rtf", "MEMO.doc"}), kConfig, p);
  ASSERT_EQ(plan.tracks.size(), 3u);
  EXPECT_EQ(plan.tracks[0].wavPath, kFolder + "\\Memo.wav");
  const std::string stamp5 = StampOf(2025, 1, 2, 3, 4, 5), stamp6 = StampOf(2025, 1, 2, 3, 4, 6);
  // The second waited half a second after its stamp; the third's stamp names the same second
  // and waits for the next.
  EXPECT_EQ(plan.tracks[1].wavPath, kFolder + "\\memo" + stamp5 + ".wav");
  EXPECT_EQ(plan.tracks[2].wavPath, kFolder + "\\MEMO" + stamp6 + ".wav");
  EXPECT_EQ(FoldedPath("C:\\A\\Memo\x83\x41.WAV"), "c:\\a\\memo\x83\x41.wav");
  EXPECT_EQ(FoldedPath("\x83\x41\x83\x5A"), "\x83\x41\x83\x5A") << "a second byte that looks like a letter stays";
}

// Each track carries the headings that stand in it, at offsets of its source's text, for the
// outputs that name chapters.
TEST(JobStages, EachTrackHoldsItsHeadings) {
  FakePlatform p;
  p.texts["work.txt"] = text::Utf8ToSjis(
      "題名\r\n著者\r\n\r\n［＃３字下げ］一［＃「一」は中見出し］\r\n\r\n本文その一。\r\n\r\n"
      "［＃３字下げ］二［＃「二」は中見出し］\r\n\r\n本文その二。\r\n\r\n"
      "［＃３字下げ］三［＃「三」は中見出し］\r\n\r\n本文その三。\r\n");
  JobConfig config = kConfig;
  config.settings.aozora = text::AozoraRuby::kReading;
  config.settings.split.atHeadings = true;
  const JobPlan plan = PlanJob(Entries({"work.txt"}), config, p);
  ASSERT_EQ(plan.tracks.size(), 3u);
  const std::string& spoken = plan.sources[0].text.sjis;
  const char* names[] = {"一", "二", "三"};
  for (std::size_t k = 0; k < 3; ++k) {
    const PlannedTrack& t = plan.tracks[k];
    ASSERT_EQ(t.headings.size(), 1u) << k;
    EXPECT_GE(t.headings[0].begin, t.range.begin) << k;
    EXPECT_LT(t.headings[0].begin, t.range.end) << k;
    EXPECT_EQ(spoken.substr(t.headings[0].begin, t.headings[0].end - t.headings[0].begin), text::Utf8ToSjis(names[k]));
  }
}

TEST(JobStages, TheQueueGivesEveryTrackOnceInOrderUntilStopped) {
  JobPlan plan;
  plan.tracks.resize(3);
  TrackQueue queue(plan);
  EXPECT_EQ(queue.Take(), std::optional<std::size_t>(0));
  EXPECT_EQ(queue.Take(), std::optional<std::size_t>(1));
  queue.Stop();
  EXPECT_EQ(queue.Take(), std::nullopt);
  TrackQueue all(plan);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(all.Take(), std::optional<std::size_t>(k));
  EXPECT_EQ(all.Take(), std::nullopt);
}

// An output as the book writer will be: it sees each track as it is written and each source
// once its last track is, with the files that stand for them, and writes a file of its own.
struct OutputLog final : SourceOutput {
  std::vector<std::string> calls;
  SourceOutput::Step sourceStep = Step::Done;
  Step TrackWritten(const JobPlan&, TrackFile& file, JobPlatform&) override {
    calls.push_back("track " + file.path.substr(kFolder.size() + 1) + " " + std::to_string(file.recording.bytes));
    return Step::Done;
  }
  Step SourceWritten(const JobPlan&, const PlannedSource& source, std::vector<TrackFile>& files,
                     JobPlatform& platform) override {
    std::string line = "source " + source.source.displayName + ":";
    for (const TrackFile& f : files) line += " " + f.path.substr(kFolder.size() + 1);
    calls.push_back(line);
    platform.WriteFile(kFolder + "\\" + source.source.displayName + ".list", line);
    return sourceStep;
  }
};

TEST(JobStages, OutputsSeeEachTrackAndEachWholeSource) {
  for (int quality : {0, 10}) {
    FakePlatform p;
    p.quality = quality;
    p.texts["novel.txt"] = Sentences(200);
    JobConfig config = SplitConfig(1);
    config.settings.qualityPosition = quality;
    JobPlan plan = PlanJob(Entries({"novel.txt", "memo.txt"}), config, p);
    TrackQueue queue(plan);
    Mp3Output mp3(kConverterPath);
    OutputLog log;
    std::vector<SourceOutput*> outputs{&log};
    // The MP3 step goes first: the log sees what stands after it.
    if (quality == 10) outputs.insert(outputs.begin(), &mp3);
    const JobOutcome out = RecordPlan(plan, queue, outputs, p);
    EXPECT_EQ(out.end, JobEnd::Finished);
    const std::string ext = quality == 10 ? ".mp3" : ".wav";
    EXPECT_EQ(log.calls, (std::vector<std::string>{"track novel_01" + ext + " 1000", "track novel_02" + ext + " 1000",
                                                   "source novel.txt: novel_01" + ext + " novel_02" + ext,
                                                   "track memo" + ext + " 1000", "source memo.txt: memo" + ext}))
        << quality;
    EXPECT_EQ(p.written.at(kFolder + "\\memo.txt.list"), "source memo.txt: memo" + ext);
    ASSERT_EQ(out.sources.size(), 2u);
    EXPECT_TRUE(out.sources[0].finished);
    ASSERT_EQ(out.sources[0].files.size(), 2u);
    EXPECT_EQ(out.sources[0].files[1].path, kFolder + "\\novel_02" + ext);
    EXPECT_EQ(out.sources[0].files[1].recording.bytes, 1000);
    EXPECT_TRUE(plan.sources[0].text.sjis.empty()) << "a finished source's text is let go";
  }
}

// A cancel in a source's second track: its first track stays, and the outputs never see
// the source whole. An output that is itself cancelled ends the job, keeping the tracks.
TEST(JobStages, ASourceCutShortIsNeverHandedOverWhole) {
  FakePlatform p;
  p.texts["novel.txt"] = Sentences(200);
  p.cancelWhileRecording = 2;
  JobPlan plan = PlanJob(Entries({"novel.txt"}), SplitConfig(1), p);
  TrackQueue queue(plan);
  OutputLog log;
  const JobOutcome out = RecordPlan(plan, queue, {&log}, p);
  EXPECT_EQ(out.end, JobEnd::Cancelled);
  EXPECT_EQ(log.calls, std::vector<std::string>{"track novel_01.wav 1000"});
  ASSERT_EQ(out.sources.size(), 1u);
  EXPECT_FALSE(out.sources[0].finished);
  EXPECT_EQ(p.Names(), std::set<std::string>{"novel_01.wav"});

  FakePlatform q;
  JobPlan one = PlanJob(Entries({"a.txt", "b.txt"}), kConfig, q);
  TrackQueue queue2(one);
  OutputLog stops;
  stops.sourceStep = SourceOutput::Step::Cancelled;
  const JobOutcome stopped = RecordPlan(one, queue2, {&stops}, q);
  EXPECT_EQ(stopped.end, JobEnd::Cancelled);
  EXPECT_EQ(q.recordings.size(), 1u) << "nothing after the cancelled output";
  EXPECT_EQ(q.Names(), (std::set<std::string>{"a.txt.list", "a.wav"}));
}

}  // namespace
