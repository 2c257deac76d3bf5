// recitara-text: prints, as UTF-8, the text that a recording would speak for a file.
//   recitara-text [--code auto|sjis|euc|utf8|unicode] [--voice2 NAME,VOLUME,RATE,PITCH]
//                 [--aozora [--ruby reading|base]] [--dict FILE] [--split headings|MINUTES] FILE
//   recitara-text --detect FILE
// With --split it plans the file as a recording job does, through the job's own plan, and
// prints each track's text as the job hands it to the voice.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "aozora_cleanup.h"
#include "dictionary_matcher.h"
#include "recording_core.h"
#include "text_encoding.h"
#include "text_pipeline.h"
#include "user_dictionary.h"

namespace {

constexpr char kUsage[] =
    "usage: recitara-text [--code auto|sjis|euc|utf8|unicode] [--voice2 NAME,VOLUME,RATE,PITCH]\n"
    "                     [--aozora [--ruby reading|base]] [--dict FILE] [--split headings|MINUTES] FILE\n"
    "       recitara-text --detect FILE\n"
    "VOLUME, RATE and PITCH are positions 0 to 20 of the voice-2 boxes.\n"
    "--aozora cleans up a text in the Aozora Bunko notation; --ruby reading speaks the\n"
    "readings (the default), --ruby base the text they stand beside.\n"
    "--dict applies a pronunciation dictionary: UTF-8, or UTF-16 with a byte-order mark; one\n"
    "written form, tab, reading a line.\n"
    "--split prints the tracks a recording makes, cut at the headings of an Aozora text or\n"
    "about every MINUTES minutes of speech at a typical voice's pace, each track's text\n"
    "followed by a line that holds a single form feed (U+000C) before the next.\n";

int Fail(const std::string& message) {
  std::cerr << "recitara-text: " << message << "\n" << kUsage;
  return 2;
}

// Read into a string reserved at the file's size, in pieces that stay in the cache: a
// stream buffer that grows would copy the text several times over, and a string resized
// to the file's size would be zero-filled whole before the read wrote it again. The text
// is the largest thing the tool holds.
std::optional<std::string> ReadWhole(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    std::cerr << "recitara-text: cannot open '" << path << "': " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  std::string bytes;
  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  // A pipe has no size, and a file may have grown since: whatever there is is read.
  char piece[1 << 16];
  while (!std::ferror(file.get()) && !std::feof(file.get()))
    bytes.append(piece, std::fread(piece, 1, sizeof piece, file.get()));
  if (std::ferror(file.get())) {
    std::cerr << "recitara-text: cannot read '" << path << "': " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  return bytes;
}

// Written in pieces from one buffer: a UTF-8 copy of the whole text would be the largest
// buffer of the run.
bool WriteUtf8(std::u16string_view utf16) {
  const std::unique_ptr<char[]> piece(new char[1 << 18]);
  for (std::size_t at = 0; at < utf16.size();) {
    const std::size_t n = text::Utf16ToUtf8Part(utf16, at, piece.get(), 1 << 18);
    if (std::fwrite(piece.get(), 1, n, stdout) != n) return false;
  }
  return std::fflush(stdout) == 0;
}

// What a recording job needs of the platform to plan one file: the file, already read. No
// voice can be measured here, so a length cut assumes a typical pace, as a job does with a
// voice it cannot measure; nothing is on disk to take a name.
class FilePlanPlatform final : public recording::JobPlatform {
public:
  FilePlanPlatform(std::string bytes, int position) : bytes_(std::move(bytes)), position_(position) {}
  bool CancelRequested() override { return false; }
  void ClearCancelRequest() override {}
  bool FileExists(const std::string&) override { return false; }
  long long FileSize(const std::string&) override { return -1; }
  void RemoveFile(const std::string&) override {}
  bool WriteFile(const std::string&, std::string_view) override { return false; }
  recording::LocalTime Now() override { return {}; }
  void Sleep(int) override {}
  bool Decode(const recording::Source&, const recording::JobSettings& settings, text::PreparedText& text) override {
    text = text::PrepareFileBytes(std::move(bytes_), position_, settings.Passes());
    return true;
  }
  recording::TrackRecording Record(const std::string&, const std::u16string&, bool, int) override { return {}; }
  recording::VoicePace MeasuredPace(const std::optional<text::Voice2Settings>&) override { return {}; }
  void ShowProgress(const recording::JobProgress&) override {}
  void AbortRecording() override {}
  recording::ProcessRun RunProcess(const std::string&) override { return {}; }

private:
  std::string bytes_;
  int position_;
};

// Each track as the job speaks it, a line holding a form feed after each but the last. A
// track that does not end a line is given the line end the separator needs.
bool WriteTracks(const std::string& file, std::string bytes, int position, recording::JobSettings settings) {
  FilePlanPlatform platform(std::move(bytes), position);
  recording::JobConfig config;
  config.settings = std::move(settings);
  const recording::JobPlan plan = recording::PlanJob({recording::Source{false, file, file}}, config, platform);
  for (std::size_t k = 0; k < plan.tracks.size(); ++k) {
    const std::u16string spoken = recording::TrackSpeech(plan, k);
    if (!WriteUtf8(spoken)) return false;
    if (k + 1 == plan.tracks.size()) break;
    const char* separator = !spoken.empty() && spoken.back() == u'\n' ? "\f\n" : "\n\f\n";
    if (std::fputs(separator, stdout) < 0) return false;
  }
  return std::fflush(stdout) == 0;
}

std::optional<int> Position(const std::string& s) {
  if (s.empty() || s.size() > 2) return std::nullopt;
  for (const char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  const int v = std::stoi(s);
  if (v > 20) return std::nullopt;
  return v;
}

// NAME may itself hold commas: the three numbers are taken from the right.
std::optional<text::Voice2Settings> ParseVoice2(const std::string& arg) {
  std::string rest = arg;
  int numbers[3];
  for (int k = 2; k >= 0; --k) {
    const std::size_t comma = rest.rfind(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto v = Position(rest.substr(comma + 1));
    if (!v) return std::nullopt;
    numbers[k] = *v;
    rest.resize(comma);
  }
  text::Voice2Settings settings;
  settings.voiceName = text::Utf8ToSjis(rest);  // the program's voice list is Shift_JIS
  settings.volumePosition = numbers[0];
  settings.ratePosition = numbers[1];
  settings.pitchPosition = numbers[2];
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  int position = text::kCharCodeAuto;
  bool detect = false;
  bool aozora = false;
  std::optional<text::AozoraRuby> ruby;
  std::optional<text::Voice2Settings> voice2;
  std::optional<recording::TrackSplit> split;
  std::string file, dictFile;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--detect") {
      detect = true;
    } else if (arg == "--aozora") {
      aozora = true;
    } else if (arg == "--ruby") {
      if (a + 1 >= argc) return Fail("option --ruby needs a value");
      const std::string value = argv[++a];
      if (value == "reading") ruby = text::AozoraRuby::kReading;
      else if (value == "base") ruby = text::AozoraRuby::kBase;
      else return Fail("--ruby wants reading or base, not '" + value + "'");
    } else if (arg == "--split") {
      if (a + 1 >= argc) return Fail("option --split needs a value");
      const std::string value = argv[++a];
      split.emplace();
      if (value == "headings") {
        split->atHeadings = true;
      } else {
        // Whole minutes, as the setting's rows are; more than a day is no track length.
        const bool digits = !value.empty() && value.size() <= 4 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        split->minutes = digits ? std::stoi(value) : 0;
        if (split->minutes <= 0 || split->minutes > 1440)
          return Fail("--split wants headings or a number of minutes from 1 to 1440, not '" + value + "'");
      }
    } else if (arg == "--code" || arg == "--voice2" || arg == "--dict") {
      if (a + 1 >= argc) return Fail("option " + arg + " needs a value");
      const std::string value = argv[++a];
      if (arg == "--dict") {
        dictFile = value;
      } else if (arg == "--code") {
        if (value == "auto") position = text::kCharCodeAuto;
        else if (value == "sjis") position = text::kCharCodeShiftJis;
        else if (value == "euc") position = text::kCharCodeEuc;
        else if (value == "utf8") position = text::kCharCodeUtf8;
        else if (value == "unicode") position = text::kCharCodeUnicode;
        else return Fail("unknown character code '" + value + "'");
      } else {
        voice2 = ParseVoice2(value);
        if (!voice2) return Fail("--voice2 wants NAME,VOLUME,RATE,PITCH with positions 0 to 20, not '" + value + "'");
      }
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Fail("unknown option '" + arg + "'");
    } else if (file.empty()) {
      file = arg;
    } else {
      return Fail("only one FILE, got '" + file + "' and '" + arg + "'");
    }
  }
  if (file.empty()) return Fail("no FILE given");
  if (detect && (voice2 || aozora || position != text::kCharCodeAuto || !dictFile.empty() || split))
    return Fail("--detect takes only FILE");
  if (ruby && !aozora) return Fail("--ruby goes with --aozora");

  std::optional<std::string> bytes = ReadWhole(file);
  if (!bytes) return 1;
  if (detect) {
    std::cout << text::DetectCodePage(*bytes) << "\n";
    return 0;
  }
  std::optional<text::DictionaryMatcher> matcher;
  if (!dictFile.empty()) {
    const std::optional<std::string> dictBytes = ReadWhole(dictFile);
    if (!dictBytes) return 1;
    const std::optional<text::UserDictionary> dictionary = text::UserDictionary::FromFileBytes(*dictBytes);
    if (!dictionary) {
      std::cerr << "recitara-text: '" << dictFile << "' is neither UTF-8 nor UTF-16 with a byte-order mark\n";
      return 1;
    }
    if (dictionary->skippedLines() != 0)
      std::cerr << "recitara-text: " << dictionary->skippedLines() << " lines of '" << dictFile << "' are no entry\n";
    matcher.emplace(*dictionary);
  }
  recording::JobSettings settings;
  settings.charCodePosition = position;
  settings.voice2 = voice2;
  if (aozora) settings.aozora = ruby.value_or(text::AozoraRuby::kReading);
  if (matcher) settings.dictionary = std::make_shared<const text::DictionaryMatcher>(std::move(*matcher));
  if (split) {
    settings.split = *split;
    return WriteTracks(file, std::move(*bytes), position, std::move(settings)) ? 0 : 1;
  }
  return WriteUtf8(text::DecodeFileBytes(std::move(*bytes), position, voice2, settings.Passes())) ? 0 : 1;
}
