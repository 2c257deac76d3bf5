// A recording job that makes talking books, through a fake platform whose voice takes a tenth
// of a second over each character and reports where each sentence's mark fell: where the book
// goes, what it is made of, that every clip is where the voice spoke its sentence, and that a
// cancel or a failure leaves no half book.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "book_clips.h"
#include "recording_core.h"
#include "utf.h"

using namespace recording;

namespace {

const std::string kFolder = "C:\\data";
// The job's names and paths are Shift_JIS while this file's literals are UTF-8, so a Japanese name
// must pass through here before it is compared with a path. ASCII names are the same bytes in both
// and are used as they stand.
std::string S(const char* utf8) { return text::Utf8ToSjis(utf8); }

// The speed of the fake voice. It has to agree with the figures MeasuredPace returns, or the job
// would plan its tracks by lengths the recordings do not have.
constexpr double kSecondsAUnit = 0.1;

// Safe for several workers: every call holds one lock.
class BookPlatform : public JobPlatform {
public:
  using Hold = std::lock_guard<std::recursive_mutex>;
  // Recursive because MoveFolder calls FileExists while it already holds the lock; a plain mutex
  // would deadlock there.
  std::recursive_mutex lock;
  // A recording is stored as its seconds written in decimal, which AudioSeconds parses back.
  // FileSize therefore gives the length of that text, not the size of a wave file.
  std::map<std::string, std::string> files;  // path to contents (a recording: its length in text)
  // WriteFile and RecordMarked refuse a path whose parent is not in this set, so the job must
  // create a book's folder before it puts anything there. kFolder itself is not entered, which
  // lets the tests compare the whole set with the books they expect.
  std::set<std::string> folders;
  std::map<std::string, std::string> texts;  // display name to its text (UTF-8)
  bool aozora = true;
  bool reportsMarks = true;
  std::string failWriting;  // a file name whose writing fails
  // Counted from 1. Zero cancels nothing, because recordings is raised before the two are
  // compared.
  int cancelWhileRecording = 0;  // the n-th recording is cancelled while spoken
  int recordings = 0;
  bool cancel = false;
  std::vector<std::u16string> spoken;
  // Keyed by the path at the time of recording, inside the building folder. MoveFolder leaves
  // these keys alone, so a test looks them up under "yama.tmp" even after the book has moved.
  std::map<std::string, std::vector<long long>> marksOf;  // what each recording reported
  // Set by the latest recording; it turns the byte offsets in marksOf back into seconds.
  int bytesPerSecond = 0;

  bool CancelRequested() override {
    const Hold hold(lock);
    return cancel;
  }
  void ClearCancelRequest() override {
    const Hold hold(lock);
    cancel = false;
  }
  // Folders count as existing too, so a standing book folder takes its name just as a file would.
  // The converter is present without being entered, which spares the MP3 test from adding it and
  // keeps it out of the file lists.
  bool FileExists(const std::string& p) override {
    const Hold hold(lock);
    return files.count(p) || folders.count(p) || p == "C:\\prog\\HFAudio\\HFAudio.exe";
  }
  long long FileSize(const std::string& p) override {
    const Hold hold(lock);
    return files.count(p) ? static_cast<long long>(files[p].size()) : -1;
  }
  void RemoveFile(const std::string& p) override {
    const Hold hold(lock);
    files.erase(p);
  }
  bool WriteFile(const std::string& p, std::string_view bytes) override {
    const Hold hold(lock);
    // Matches the end of the path, so "ncc.html" fails in whatever folder the book is being built.
    // The size is compared first because the subtraction in the next condition would wrap round
    // for a shorter path.
    if (!failWriting.empty() && p.size() >= failWriting.size() &&
        p.compare(p.size() - failWriting.size(), failWriting.size(), failWriting) == 0)
      return false;
    if (!folders.count(p.substr(0, p.rfind('\\')))) return false;
    files[p] = std::string(bytes);
    return true;
  }
  LocalTime Now() override {
    const Hold hold(lock);
    // The clock stands still and Sleep does not move it, so every time stamp in these tests names
    // this one second and can be written out as a literal.
    return {2027, 1, 3, 10, 5, 7};
  }
  void Sleep(int) override {
    const Hold hold(lock);
    
  }
  bool Decode(const Source& s, const JobSettings& settings, text::PreparedText& out) override {
    const Hold hold(lock);
    // The lookup throws for a display name the test did not enter, so a mistyped name shows up at
    // once and does not pass as an empty text.
    std::string sjis = S(texts.at(s.displayName).c_str());
    text::TextPasses passes = settings.Passes();
    // Without this pass the text is taken as plain, although BookConfig asks for the Aozora one.
    // That is how a test gets a book whose title can only come from the file name.
    if (!aozora) passes.aozora.reset();
    out = text::PrepareText(std::move(sjis), passes);
    return true;
  }
  // Each mark's place: a tenth of a second a UTF-16 unit of the text spoken before it, markup
  // left out.
  TrackRecording RecordMarked(const std::string& wav, const std::u16string& text, int code, std::size_t marks) override {
    const Hold hold(lock);
    ++recordings;
    spoken.push_back(text);
    bytesPerSecond = static_cast<int>(BytesPerSecondOfCode(code));
    // A mark stays at -1 when its bookmark is not in the text or when reportsMarks is off; that is
    // what a voice without marks hands back.
    std::vector<long long> offsets(marks, -1);
    long long units = 0;
    // The step is made in the body: a tag is jumped over whole and takes no time, any other unit
    // moves on by one.
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == u'<') {
        const std::size_t close = text.find(u'>', i);
        const std::u16string tag = text.substr(i, close - i + 1);
        const std::string prefix = "<bookmark mark=\"";
        if (tag.rfind(std::u16string(prefix.begin(), prefix.end()), 0) == 0) {
          // The number is followed by the closing quote, where the conversion stops: "2\"/>" gives
          // 2.
          const std::size_t k = std::stoul(text::Utf16ToUtf8(tag.substr(prefix.size())));
          // The offset is in bytes of sound, counted from the units already spoken. After 7 units
          // at 22,050 bytes a second it is 0.7 x 22,050 = 15,435.
          if (reportsMarks && k < marks) offsets[k] = static_cast<long long>(static_cast<double>(units) * kSecondsAUnit * bytesPerSecond);
        }
        i = close + 1;
        continue;
      }
      // Line ends are silent, but an ideographic space is not a line end and costs its tenth of a
      // second, which matters when a clip's start is worked out by hand.
      if (text[i] != u'\r' && text[i] != u'\n') ++units;
      ++i;
    }
    marksOf[wav] = offsets;
    // The request arrives only once the text has been gone through, and the file is still entered
    // below before Stopped is returned. The job is thus left with a recording it has to clean
    // away.
    if (recordings == cancelWhileRecording) cancel = true;
    // A missing folder ends the recording as incomplete and stores no file, so a job that recorded
    // before creating its folder would fail here.
    if (!folders.count(wav.substr(0, wav.rfind('\\')))) return {RecordEnd::Incomplete, -1};
    // Written with six decimals, so the length read back is exact to a microsecond, far inside the
    // 0.0005 s the tests allow.
    files[wav] = std::to_string(static_cast<double>(units) * kSecondsAUnit);
    if (cancel) return {RecordEnd::Stopped, 100};
    return {RecordEnd::Complete, 1000, offsets};
  }
  TrackRecording Record(const std::string&, const std::u16string&, bool, int) override {
    const Hold hold(lock);
    // A book needs the place of each sentence, which this call cannot report, so reaching it fails
    // the test whatever the job makes of the result.
    ADD_FAILURE() << "a book's tracks are recorded with their marks";
    return {RecordEnd::Complete, 0};
  }
  std::optional<double> AudioSeconds(const std::string& p) override {
    const Hold hold(lock);
    if (!files.count(p)) return std::nullopt;
    return std::stod(files[p]);
  }
  bool CreateFolder(const std::string& p) override {
    const Hold hold(lock);
    // False when the folder already stands, so the caller can tell a folder it made from one it
    // found.
    return folders.insert(p).second;
  }
  bool MoveFolder(const std::string& from, const std::string& to) override {
    const Hold hold(lock);
    // The target may be neither a file nor a folder: a move never merges into something that
    // stands.
    if (!folders.count(from) || FileExists(to)) return false;
    std::map<std::string, std::string> moved;
    // Renamed entries are gathered in a second map, so the loop does not walk over keys it has
    // just added. The backslash after the folder's name keeps a sibling such as "yama.tmp2" from
    // matching "yama.tmp".
    for (auto it = files.begin(); it != files.end();) {
      if (it->first.rfind(from + "\\", 0) == 0) {
        moved[to + it->first.substr(from.size())] = std::move(it->second);
        it = files.erase(it);
      } else {
        ++it;
      }
    }
    files.merge(moved);
    folders.erase(from);
    folders.insert(to);
    return true;
  }
  void RemoveFolder(const std::string& p) override {
    const Hold hold(lock);
    // Erasing invalidates the current iterator, so the loop goes on from the one erase returns.
    for (auto it = files.begin(); it != files.end();) it = it->first.rfind(p + "\\", 0) == 0 ? files.erase(it) : ++it;
    folders.erase(p);
  }
  VoicePace MeasuredPace(const std::optional<text::Voice2Settings>&) override {
    const Hold hold(lock);
    // Kanji, kana and pauses all take the same tenth of a second, as in RecordMarked, so the job's
    // estimates agree with the lengths the fake produces.
    return {0.1, 0.1, 0.1};
  }
  void ShowProgress(const JobProgress&) override {
    const Hold hold(lock);
    
  }
  void AbortRecording() override {
    const Hold hold(lock);
    
  }
  // The converter: its MP3 is as long as the wave file it was given.
  ProcessRun RunProcess(const std::string& line) override {
    const Hold hold(lock);
    std::vector<std::string> quoted;
    // Each step skips from an opening quote past its closing one to the next opening quote. The
    // command line gives the program as item 0, the wave file as item 1 and the MP3 as item 2.
    for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', line.find('"', at + 1) + 1))
      quoted.push_back(line.substr(at + 1, line.find('"', at + 1) - at - 1));
    // Copies the length text and leaves the wave file in place; removing it is the job's part. A
    // wave file that does not exist throws.
    files[quoted.at(2)] = files.at(quoted.at(1));
    return {ProcessRun::End::Exited, 0};
  }

  // Names come back without the folder, in sorted order. No lock is taken here or in At, so both
  // are for use after the job has returned.
  std::set<std::string> FilesIn(const std::string& folder) const {
    std::set<std::string> out;
    for (const auto& [path, bytes] : files)
      if (path.rfind(folder + "\\", 0) == 0) out.insert(path.substr(folder.size() + 1));
    return out;
  }
  // A missing path reads as an empty string, so a text search fails as an ordinary expectation.
  // The string is static because a reference to it is returned.
  const std::string& At(const std::string& path) const {
    static const std::string none;
    const auto it = files.find(path);
    return it == files.end() ? none : it->second;
  }
};

JobConfig BookConfig() {
  // The converter's path must be the very one FileExists answers for, or an MP3 job would find no
  // converter.
  JobConfig config{kFolder, "C:\\prog\\HFAudio\\HFAudio.exe", kWavLimitBytes, {}};
  config.settings.daisyBook = true;
  config.settings.aozora = text::AozoraRuby::kReading;
  config.settings.voice1.name = "Voice One";
  config.generator = "Recitara 3.38";
  return config;
}

// The false marks a source that is not the clipboard. The fake finds its text by the display name
// alone; the full path only fills the field.
Source Entry(const char* name) { return Source{false, name, std::string("D:\\texts\\") + name}; }

// An Aozora text: title, author, then two chapters, the second with two sentences.
const char* const kWork =
    "山の話\r\n作者名\r\n\r\n［＃中見出し］一［＃中見出し終わり］\r\n\r\n　朝が来た。\r\n\r\n"
    "［＃中見出し］二［＃中見出し終わり］\r\n\r\n　夜が来た。星が出た。\r\n";

using ClipTimes = testfiles::BookClip;
using testfiles::BookClipsOf;

// Gives each linked heading as its level, a space and its text, in the order of the page: an h1
// whose link reads 一 becomes "1 一". A heading without a link directly inside it is not found, so
// the tests also prove that every expected heading leads somewhere.
std::vector<std::string> HeadingsOf(const std::string& ncc) {
  std::vector<std::string> out;
  const std::regex heading("<h([1-6])[^>]*><a href=\"[^\"]+\">([^<]*)</a>");
  for (auto it = std::sregex_iterator(ncc.begin(), ncc.end(), heading); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str() + " " + (*it)[2].str());
  return out;
}

TEST(BookJob, AnAozoraWorkBecomesABookWithAClipForEachSentenceWhereTheVoiceSpokeIt) {
  BookPlatform p;
  p.texts["yama.txt"] = kWork;
  const JobOutcome out = RunRecordingJob({Entry("yama.txt")}, BookConfig(), p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  const std::string book = kFolder + "\\yama";
  EXPECT_EQ(out.firstFile, book);
  ASSERT_EQ(out.sources.size(), 1u);
  EXPECT_EQ(out.sources[0].book, book);
  EXPECT_FALSE(out.marksMissing);
  // Built beside its name, then moved there whole: nothing is left of the building folder.
  EXPECT_EQ(p.folders, (std::set<std::string>{book}));
  // A file a chapter; the title and author go with the first.
  EXPECT_EQ(p.FilesIn(book), (std::set<std::string>{"a001.wav", "a002.wav", "ncc.html", "s0001.smil", "s0002.smil",
                                                     "s0003.smil", "text.html"}));
  // Three headings but two recordings: the title and chapter 一 share a001.wav, and chapter 二 has
  // a002.wav.
  ASSERT_EQ(out.sources[0].files.size(), 2u);
  EXPECT_EQ(out.sources[0].files[0].path, book + "\\a001.wav");

  const std::string ncc = p.At(book + "\\ncc.html");
  EXPECT_EQ(HeadingsOf(ncc), (std::vector<std::string>{"1 山の話", "1 一", "1 二"}));
  EXPECT_NE(ncc.find("<meta name=\"dc:creator\" content=\"作者名\""), std::string::npos);
  EXPECT_NE(ncc.find("<meta name=\"ncc:narrator\" content=\"Voice One\""), std::string::npos);
  EXPECT_NE(ncc.find("<meta name=\"ncc:generator\" content=\"Recitara 3.38\""), std::string::npos);

  // Every sentence is a clip, where the fake voice reached its mark, and the clips of a file
  // run from 0 to its length without a gap.
  std::vector<ClipTimes> clips;
  // The order matters: clips are joined in reading order and picked by index further down. The
  // first two lists both play from a001.wav.
  for (const char* smil : {"s0001.smil", "s0002.smil", "s0003.smil"}) {
    const std::vector<ClipTimes> in = BookClipsOf(p.At(book + "\\" + smil));
    EXPECT_FALSE(in.empty()) << smil;
    clips.insert(clips.end(), in.begin(), in.end());
  }
  // Where the last clip of each audio file ended. It is kept by file and not by list, because
  // s0002.smil goes on in a001.wav where s0001.smil stopped.
  std::map<std::string, double> reached;
  for (const ClipTimes& c : clips) {
    const double last = reached.count(c.audio) ? reached[c.audio] : 0.0;
    EXPECT_NEAR(c.begin, last, 0.0005) << c.audio;
    EXPECT_GT(c.end, c.begin);
    reached[c.audio] = c.end;
  }
  for (const auto& [audio, end] : reached) EXPECT_NEAR(end, std::stod(p.At(book + "\\" + audio)), 0.0005) << audio;
  // Title, author, heading 一, 朝が来た。 | heading 二, 夜が来た。, 星が出た。
  ASSERT_EQ(clips.size(), 7u);
  // The key is the path in the building folder, where the track was spoken. Its three marks are
  // the heading 二 and the two sentences after it.
  const std::vector<long long>& marks = p.marksOf[kFolder + "\\yama.tmp\\a002.wav"];
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_NEAR(clips[6].begin, static_cast<double>(marks[2]) / p.bytesPerSecond, 0.0005);
  // Seven units come first: one for 二, one for the indent and five for 夜が来た。, so the last sentence
  // starts at 0.7 s.
  EXPECT_NEAR(clips[6].begin, 0.1 * 7, 0.0005) << "二, the indent and 夜が来た。 before it";
}

TEST(BookJob, APlainTextIsTitledByItsFileNameAndFindsItsPlainHeadings) {
  BookPlatform p;
  p.aozora = false;
  p.texts[S("旅の記録.txt")] = "第一章　出発\r\n朝に出た。\r\n第二章　到着\r\n夜に着いた。\r\n";
  const JobOutcome out = RunRecordingJob({Entry(S("旅の記録.txt").c_str())}, BookConfig(), p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  const std::string book = kFolder + "\\" + S("旅の記録");
  EXPECT_EQ(HeadingsOf(p.At(book + "\\ncc.html")),
            (std::vector<std::string>{"1 旅の記録", "1 第一章　出発", "1 第二章　到着"}));
  // The title is spoken first, as its own sentence.
  ASSERT_FALSE(p.spoken.empty());
  // Searching backwards from position 0 can match only at the start, so this checks how the text
  // begins. Mark 0 stands before the title and mark 1 before the first heading.
  EXPECT_EQ(text::Utf16ToUtf8(p.spoken[0]).rfind("<bookmark mark=\"0\"/>旅の記録\r\n<bookmark mark=\"1\"/>第一章", 0), 0u)
      << text::Utf16ToUtf8(p.spoken[0]);
  // A plain text names no author, so the field is left out and not written empty.
  EXPECT_EQ(p.At(book + "\\ncc.html").find("dc:creator"), std::string::npos);
}

// The building folder's name has to be free as well as the book's own. If either stands, the whole
// book takes a stamped name.
TEST(BookJob, ATakenNameGivesATimeStampedBook) {
  struct Case {
    const char* standing;  // what already stands in the data folder
  } cases[] = {{"yama"}, {"yama.tmp"}};
  for (const Case& c : cases) {
    BookPlatform p;
    p.texts["yama.txt"] = kWork;
    p.folders.insert(kFolder + "\\" + c.standing);
    const JobOutcome out = RunRecordingJob({Entry("yama.txt")}, BookConfig(), p);
    ASSERT_EQ(out.end, JobEnd::Finished) << c.standing;
    const std::string stamped = kFolder + "\\yama" + S("（2027年1月3日10時5分7秒）");
    // A folder that stands is never written into.
    EXPECT_EQ(out.firstFile, stamped) << c.standing;
    EXPECT_TRUE(p.FilesIn(kFolder + "\\" + c.standing).empty()) << c.standing;
  }
}

// Both files shorten to "yama", so the second cannot have the plain name. Their texts are
// identical, which means the identifier must rest on more than the content.
TEST(BookJob, TwoSourcesOfOneNameGetTwoBooks) {
  BookPlatform p;
  p.texts["yama.txt"] = kWork;
  p.texts["yama.rtf"] = kWork;
  const JobOutcome out = RunRecordingJob({Entry("yama.txt"), Entry("yama.rtf")}, BookConfig(), p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  ASSERT_EQ(out.sources.size(), 2u);
  EXPECT_NE(out.sources[0].book, out.sources[1].book);
  const std::string a = p.At(out.sources[0].book + "\\ncc.html"), b = p.At(out.sources[1].book + "\\ncc.html");
  const std::regex id("dc:identifier\" content=\"([^\"]+)\"");
  std::smatch ma, mb;
  ASSERT_TRUE(std::regex_search(a, ma, id));
  ASSERT_TRUE(std::regex_search(b, mb, id));
  EXPECT_NE(ma[1].str(), mb[1].str()) << "every book is its own";
}

TEST(BookJob, ACancelLeavesNoHalfBookAndKeepsTheFinishedOnes) {
  BookPlatform p;
  p.texts["one.txt"] = kWork;
  p.texts["two.txt"] = kWork;
  // kWork makes two tracks, so recordings 1 and 2 belong to the first book.
  p.cancelWhileRecording = 3;  // the first track of the second book
  const JobOutcome out = RunRecordingJob({Entry("one.txt"), Entry("two.txt")}, BookConfig(), p);
  EXPECT_EQ(out.end, JobEnd::Cancelled);
  EXPECT_EQ(p.folders, (std::set<std::string>{kFolder + "\\one"}));
  EXPECT_TRUE(p.FilesIn(kFolder + "\\two.tmp").empty());
  // The source whose book was given up is not listed at all, and the track count below covers only
  // the two of the finished book.
  ASSERT_EQ(out.sources.size(), 1u);
  EXPECT_EQ(out.sources[0].book, kFolder + "\\one");
  EXPECT_EQ(out.tracks, 2u);
}

TEST(BookJob, ABookThatCannotBeWrittenFailsTheJobAndLeavesNothing) {
  for (const char* failing : {"ncc.html", "s0002.smil", "text.html"}) {
    BookPlatform p;
    p.texts["yama.txt"] = kWork;
    p.failWriting = failing;
    const JobOutcome out = RunRecordingJob({Entry("yama.txt")}, BookConfig(), p);
    EXPECT_EQ(out.end, JobEnd::Failed) << failing;
    // The book is named by the path it would have had, not by its building folder, which is gone
    // by then.
    EXPECT_EQ(out.bookNotMade, kFolder + "\\yama") << failing;
    EXPECT_TRUE(p.folders.empty()) << failing;
    // The recordings go too, although they were spoken without error: a failed book keeps none of
    // its parts.
    EXPECT_TRUE(p.files.empty()) << failing;
    EXPECT_TRUE(out.sources.empty()) << failing;
  }
}

TEST(BookJob, AVoiceThatReportsNoMarksStillMakesAWholeBook) {
  BookPlatform p;
  p.texts["yama.txt"] = kWork;
  p.reportsMarks = false;
  const JobOutcome out = RunRecordingJob({Entry("yama.txt")}, BookConfig(), p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  EXPECT_TRUE(out.marksMissing);
  const std::string book = kFolder + "\\yama";
  // Each file is one step; the headings that begin a file are kept.
  EXPECT_EQ(HeadingsOf(p.At(book + "\\ncc.html")), (std::vector<std::string>{"1 山の話", "1 二"}));
  const std::vector<ClipTimes> first = BookClipsOf(p.At(book + "\\s0001.smil"));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].begin, 0.0);
  EXPECT_NEAR(first[0].end, std::stod(p.At(book + "\\a001.wav")), 0.0005);
}

TEST(BookJob, NoFileOfABookRunsAnHour) {
  BookPlatform p;
  // 30,000 characters at a tenth of a second each: over 80 minutes, with no heading.
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += "あいうえおかきくけ。";
  p.texts["long.txt"] = longText;
  p.aozora = false;
  const JobOutcome out = RunRecordingJob({Entry("long.txt")}, BookConfig(), p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  ASSERT_GE(out.sources.at(0).files.size(), 2u);
  for (const TrackFile& f : out.sources[0].files) EXPECT_LT(std::stod(p.At(f.path)), 3600.0) << f.path;
}

}  // namespace

namespace {

// One MPEG frame header and its body: MPEG-1 layer III at 128 kbit/s and 48 kHz (384 bytes,
// 1152 samples), or MPEG-2 at 64 kbit/s and 24 kHz (192 bytes, 576 samples); stereo.
std::string Frame(bool mpeg1, const char* tag = nullptr) {
  // At a constant bit rate a frame's bytes follow from its samples: 1152 / 8 x 128,000 / 48,000 =
  // 384, and 576 / 8 x 64,000 / 24,000 = 192.
  const std::size_t length = mpeg1 ? 384 : 192;
  std::string f(length, '\0');
  f[0] = '\xFF';
  f[1] = mpeg1 ? '\xFB' : '\xF3';
  f[2] = mpeg1 ? '\x94' : '\x84';
  f[3] = '\x00';
  // The encoder's tag stands after the 4-byte header and the side information, which for stereo is
  // 32 bytes in MPEG-1 and 17 in MPEG-2. The tag replaces four bytes, so the frame keeps its
  // length.
  if (tag) f.replace(4 + (mpeg1 ? 32 : 17), 4, tag);
  return f;
}

std::string Frames(int n, bool mpeg1) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Frame(mpeg1);
  return out;
}

}  // namespace

TEST(BookAudio, AnMp3IsAsLongAsItsFramesLessTheEncodersTag) {
  // Both kinds of frame last 24 ms, so 100 MPEG-1 frames make 2.4 s and 10 MPEG-2 frames 0.24 s.
  const double frame1 = 1152.0 / 48000, frame2 = 576.0 / 24000;
  // A tag frame holds no sound and adds nothing, while a frame cut after 100 of its 384 bytes
  // still counts as 24 ms. Bytes without a frame give no value, which is not the same as a length
  // of zero.
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<double> seconds;
  } cases[] = {
      {"frames", Frames(100, true), 100 * frame1},
      {"MPEG-2", Frames(10, false), 10 * frame2},
      {"the encoder's tag frame", Frame(true, "Info") + Frames(50, true), 50 * frame1},
      {"a Xing tag", Frame(true, "Xing") + Frames(50, true), 50 * frame1},
      // An ID3v2 tag of 20 bytes first; an ID3v1 tag at the end ends the frames.
      {"ID3 tags", std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, 'x') + Frames(3, true) +
                       "TAG" + std::string(125, ' '),
       3 * frame1},
      {"a cut last frame counts", Frames(2, true) + Frame(true).substr(0, 100), 3 * frame1},
      {"no frame", std::string("not an mp3 at all"), std::nullopt},
      {"empty", std::string(), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = Mp3Seconds(c.bytes);
    // Stops the test when only one side has a value, so that neither is read while empty.
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.what;
    if (got) {
      EXPECT_NEAR(*got, *c.seconds, 1e-9) << c.what;
    }
  }
}

TEST(BookAudio, AWaveFileTooLargeToReadIsMeasuredFromItsHeaderAndSize) {
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // The strings that hold zero bytes are given their length, since they would otherwise end at the
  // first zero. The header states 44,100 bytes a second, so 441,000 bytes of data are 10 s and
  // 88,200 are 2 s. The second argument below is the size of the whole file, of which only the
  // header and 100 bytes of sound are passed.
  const std::string head = "RIFF" + le32(0) + "WAVE" + "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                           le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4) + "data";
  // The data chunk's size, then the first bytes of its sound: the rest is not read.
  EXPECT_DOUBLE_EQ(*WaveSecondsOfFile(head + le32(441000) + std::string(100, '\0'), head.size() + 4 + 441000), 10.0);
  // A size never filled in: what the file holds.
  EXPECT_DOUBLE_EQ(*WaveSecondsOfFile(head + le32(0) + std::string(100, '\0'), head.size() + 4 + 88200), 2.0);
}

TEST(BookJob, TheBookShowsTheTextAsWrittenWhileTheVoiceReadsTheRubies) {
  BookPlatform p;
  p.texts["ruby.txt"] =
      "｜山道《やまみち》の話\r\n作者名\r\n\r\n［＃中見出し］｜峠《とうげ》［＃中見出し終わり］\r\n\r\n"
      "　本文に｜漢字《かんじ》がある。次の文。\r\n";
  const JobOutcome out = RunRecordingJob({Entry("ruby.txt")}, BookConfig(), p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  const std::string book = kFolder + "\\ruby";
  // The navigation page shows the written form as well: neither the readings nor the marks around
  // them reach it.
  EXPECT_EQ(HeadingsOf(p.At(book + "\\ncc.html")), (std::vector<std::string>{"1 山道の話", "1 峠"}));
  const std::string content = p.At(book + "\\text.html");
  // The angle brackets tie the match to the whole content of an element, so the sentence must
  // stand alone, without its indent.
  EXPECT_NE(content.find(">本文に漢字がある。<"), std::string::npos) << content;
  EXPECT_NE(content.find(">次の文。<"), std::string::npos) << content;
  EXPECT_EQ(content.find("かんじ"), std::string::npos) << "no reading is shown";
  // The tracks are joined because the test does not care which of them speaks a sentence.
  std::string spoken;
  for (const std::u16string& s : p.spoken) spoken += text::Utf16ToUtf8(s);
  EXPECT_NE(spoken.find("本文にかんじがある。"), std::string::npos) << "the voice reads the ruby";
  EXPECT_NE(spoken.find("やまみちの話"), std::string::npos);
}

TEST(BookJob, AnMp3BookIsConvertedWhereItIsBuiltAndPlaysItsMp3Files) {
  BookPlatform p;
  p.texts["yama.txt"] = kWork;
  JobConfig config = BookConfig();
  config.settings.qualityPosition = kMp3QualityPosition;
  const JobOutcome out = RunRecordingJob({Entry("yama.txt")}, config, p);
  ASSERT_EQ(out.end, JobEnd::Finished);
  const std::string book = kFolder + "\\yama";
  // No wave file is left in the book, so each was removed after its conversion, before or as the
  // folder took its final name.
  EXPECT_EQ(p.FilesIn(book), (std::set<std::string>{"a001.mp3", "a002.mp3", "ncc.html", "s0001.smil", "s0002.smil",
                                                     "s0003.smil", "text.html"}));
  // The audio names are four characters and an extension, as in "a001.mp3", so what follows the
  // fourth character must be the MP3 ending.
  for (const char* smil : {"s0001.smil", "s0002.smil", "s0003.smil"})
    for (const ClipTimes& c : BookClipsOf(p.At(book + "\\" + smil))) EXPECT_EQ(c.audio.substr(4), ".mp3") << c.audio;
  EXPECT_EQ(out.sources.at(0).files.at(1).path, book + "\\a002.mp3");
}

// Recorded by several workers, the books are the ones one worker makes, file for file; each
// is finished by whichever worker wrote its last track.
TEST(BookJob, SeveralWorkersMakeTheBooksOneWorkerMakes) {
  // Index 0 keeps the files of one worker, index 1 those of three.
  std::map<std::string, std::string> made[2];
  for (std::size_t workers : {1u, 3u}) {
    BookPlatform p;
    p.texts["one.txt"] = kWork;
    p.texts["two.txt"] = kWork;
    // One chapter more than the others, so this source has three tracks against their two.
    p.texts["three.txt"] = std::string(kWork) + "［＃中見出し］三［＃中見出し終わり］\r\n　朝になった。\r\n";
    JobConfig config = BookConfig();
    config.workers = workers;
    const JobOutcome out =
        RunRecordingJob({Entry("one.txt"), Entry("two.txt"), Entry("three.txt")}, config, p);
    ASSERT_EQ(out.end, JobEnd::Finished) << workers;
    ASSERT_EQ(out.sources.size(), 3u) << workers;
    EXPECT_EQ(out.sources[2].book, kFolder + "\\three") << "sources in their order";
    made[workers == 1 ? 0 : 1] = p.files;
  }
  // Compares paths and contents alike, identifiers included, so nothing in a book may depend on
  // which worker finished first. The fake's fixed clock keeps anything taken from the time equal
  // in both runs.
  EXPECT_EQ(made[0], made[1]);
}
