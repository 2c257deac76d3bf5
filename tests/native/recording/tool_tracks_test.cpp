// recitara-text --split prints the tracks a recording job makes: the same cuts and the same
// text a track hands the voice, on every work of the library, checked against a job whose
// voice only keeps what it is given.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recording_core.h"
#include "test_files.h"
#include "text_encoding.h"
#include "user_dictionary.h"

using namespace recording;

namespace {

std::string ReadFile(const std::filesystem::path& path) { return testfiles::ReadWholeFile(path.string()); }

std::string ToolOutput(const std::string& args) {
  std::string out;
  FILE* p = popen((std::string(RECITARA_TEXT_TOOL) + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[1 << 16];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// A job of one file with a voice that cannot be measured and keeps what it is handed.
class KeepingPlatform final : public JobPlatform {
public:
  explicit KeepingPlatform(std::string bytes) : bytes_(std::move(bytes)) {}
  std::vector<std::u16string> spoken;
  bool CancelRequested() override { return false; }
  void ClearCancelRequest() override {}
  bool FileExists(const std::string&) override { return false; }
  long long FileSize(const std::string&) override { return -1; }
  void RemoveFile(const std::string&) override {}
  bool WriteFile(const std::string&, std::string_view) override { return true; }
  LocalTime Now() override { return {2027, 1, 3, 12, 0, 0}; }
  void Sleep(int) override {}
  bool Decode(const Source&, const JobSettings& settings, text::PreparedText& text) override {
    text = text::PrepareFileBytes(bytes_, text::kCharCodeAuto, settings.Passes());
    return true;
  }
  TrackRecording Record(const std::string&, const std::u16string& text, bool, int) override {
    spoken.push_back(text);
    return {RecordEnd::Complete, 1000};
  }
  VoicePace MeasuredPace(const std::optional<text::Voice2Settings>&) override { return {}; }
  void ShowProgress(const JobProgress&) override {}
  void AbortRecording() override {}
  ProcessRun RunProcess(const std::string&) override { return {}; }

private:
  std::string bytes_;
};

// The tracks as the tool lays them out: a line holding a form feed between two tracks.
std::string Joined(const std::vector<std::u16string>& tracks) {
  std::string out;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    if (k > 0) out += !tracks[k - 1].empty() && tracks[k - 1].back() == u'\n' ? "\f\n" : "\n\f\n";
    out += text::Utf16ToUtf8(tracks[k]);
  }
  return out;
}

TEST(ToolTracks, TheToolPrintsTheTracksAJobRecords) {
  const std::filesystem::path works = std::filesystem::path(RECITARA_AOZORA_DIR) / "works";
  if (!std::filesystem::exists(works)) GTEST_SKIP() << "no " << works;
  const std::string dictionary = ::testing::TempDir() + "tool_tracks_dict.txt";
  // A reading that moves the text after it, and one for a word the works do not hold.
  std::ofstream(dictionary, std::ios::binary) << "\xEF\xBB\xBF" "羅生門\tらしょうもんのもん\n東海林\tしょうじ\n";
  struct Split {
    const char* arg;
    TrackSplit split;
  } splits[] = {{"headings", {true, 0}}, {"10", {false, 10}}, {"30", {false, 30}}};
  std::size_t cut = 0;
  for (const std::filesystem::path& work : testfiles::TextFilesIn(works)) {
    const std::string path = work.string();
    const std::string bytes = ReadFile(work);
    const std::optional<text::UserDictionary> words = text::UserDictionary::FromFileBytes(ReadFile(dictionary));
    ASSERT_TRUE(words);
    for (const Split& s : splits)
      for (bool withDictionary : {false, true}) {
        SCOPED_TRACE(path + " --split " + s.arg + (withDictionary ? " --dict" : ""));
        JobConfig config;
        config.settings.aozora = text::AozoraRuby::kReading;
        config.settings.split = s.split;
        if (withDictionary) config.settings.dictionary = std::make_shared<const text::DictionaryMatcher>(*words);
        KeepingPlatform job(bytes);
        ASSERT_EQ(RunRecordingJob({Source{false, work.filename().string(), path}}, config, job).end,
                  JobEnd::Finished);
        const std::string tool = ToolOutput(std::string("--aozora --split ") + s.arg +
                                            (withDictionary ? " --dict " + dictionary : "") + " '" + path + "'");
        EXPECT_EQ(tool, Joined(job.spoken));
        if (job.spoken.size() > 1) ++cut;
      }
  }
  EXPECT_GT(cut, 0u) << "no work was cut: the comparison proved nothing";
}

TEST(ToolTracks, ASplitThatIsNoLengthIsRefused) {
  for (const char* bad : {"0", "-5", "1441", "ten", "", "10m"}) {
    const std::string command = std::string(RECITARA_TEXT_TOOL) + " --split '" + bad + "' /dev/null >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << bad;
  }
}

}  // namespace
