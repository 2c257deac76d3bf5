#include "daisy_book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <set>

using namespace recording::daisy;

namespace {

// UTF-8 bytes spelled out, so the test does not depend on how the compiler encodes literals.
const std::string kHonNoTitle = "\xE5\xA4\x9C\xE3\x81\xAE\xE5\x9B\xB3\xE6\x9B\xB8\xE9\xA4\xA8";  // 夜の図書館
const std::string kDaiIsshou = "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0";                           // 第一章
const std::string kKuten = "\xE3\x80\x82";                                                       // 。

BookInfo Info() {
  BookInfo info;
  info.title = kHonNoTitle;
  info.creator = "Creator Name";
  info.identifier = "recitara-20270103-0001";
  info.date = "2027-01-03";
  info.narrator = "Open JTalk M001";
  info.generator = "Recitara 3.38";
  info.publisher = "Harrowfen";
  return info;
}

Sentence Said(std::string text, std::string file, double begin, double end) {
  return Sentence{std::move(text), Clip{std::move(file), begin, end}};
}

// A title page on its own file, then four sections at levels 1, 2, 2, 1 over two more files, one
// of which runs on from one section into the next.
struct Book {
  BookInfo info = Info();
  std::vector<Section> sections;
  std::vector<AudioFile> audio;
};

Book Sample() {
  Book b;
  b.sections = {
      {1, kHonNoTitle, {Said(kHonNoTitle, "a001.mp3", 0, 1.5)}},
      {1, kDaiIsshou, {Said(kDaiIsshou, "a002.mp3", 0, 1.25), Said("one" + kKuten, "a002.mp3", 1.25, 3.5)}},
      {2, "Part A", {Said("Part A", "a002.mp3", 3.5, 4.0), Said("two", "a002.mp3", 4.0, 6.125)}},
      {2,
       "Part B",
       {Said("Part B", "a003.mp3", 0, 0.75), Said("three", "a003.mp3", 0.75, 2.0), Said("four", "a003.mp3", 2.0, 2.5)}},
      {1, "End", {Said("End", "a003.mp3", 2.5, 3.0)}},
  };
  b.audio = {{"a001.mp3", 1.5}, {"a002.mp3", 6.125}, {"a003.mp3", 3.0}};
  return b;
}

std::vector<BookFile> Write(const Book& b, std::string* error = nullptr) {
  std::string ignored;
  return WriteBook(b.info, b.sections, b.audio, error ? error : &ignored);
}

std::vector<BookFile> WriteOrFail(const Book& b) {
  std::string error;
  auto files = WriteBook(b.info, b.sections, b.audio, &error);
  EXPECT_FALSE(files.empty()) << error;
  EXPECT_EQ(error, "");
  return files;
}

const std::string& FileNamed(const std::vector<BookFile>& files, const std::string& name) {
  for (const BookFile& f : files)
    if (f.name == name) return f.bytes;
  static const std::string none;
  ADD_FAILURE() << "no file " << name;
  return none;
}

std::vector<std::smatch> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::smatch> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back(*it);
  return out;
}

// The content of <meta name="NAME" content="..."/>, or "(none)".
std::string MetaOf(const std::string& file, const std::string& name) {
  const auto found = Matches(file, "<meta name=\"" + name + "\" content=\"([^\"]*)\"/>");
  if (found.size() != 1) return found.empty() ? "(none)" : "(several)";
  return found[0][1];
}

std::int64_t MsOf(const std::string& seconds) {
  return static_cast<std::int64_t>(std::llround(std::stod(seconds) * 1000));
}

// "hh:mm:ss.mmm" -> milliseconds
std::int64_t ClockMsOf(const std::string& clock) {
  const auto m = Matches(clock, "^(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)$");
  if (m.size() != 1) {
    ADD_FAILURE() << "not a clock value: " << clock;
    return -1;
  }
  return ((std::stoll(m[0][1]) * 60 + std::stoll(m[0][2])) * 60 + std::stoll(m[0][3])) * 1000 + std::stoll(m[0][4]);
}

bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint's complaints about the file, empty when it is well-formed (and, with --valid, valid).
std::string XmllintComplaints(const BookFile& file, const std::string& options = "") {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "daisy_book_" + file.name;
  const std::string report = path + ".xmllint";
  std::ofstream(path, std::ios::binary) << file.bytes;
  const int rc = std::system(("xmllint --noout --nonet " + options + " '" + path + "' >'" + report + "' 2>&1").c_str());
  std::ifstream in(report);
  std::string complaints((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rc != 0 && complaints.empty()) complaints = "xmllint exited with " + std::to_string(rc);
  std::remove(path.c_str());
  std::remove(report.c_str());
  return complaints;
}

void ExpectEveryFileWellFormed(const std::vector<BookFile>& files) {
  ASSERT_FALSE(files.empty());
  for (const BookFile& f : files)
    EXPECT_EQ(XmllintComplaints(f), "") << f.name << ":\n" << f.bytes;
}

TEST(Times, MillisecondsNptAndClockTable) {
  struct Case {
    double seconds;
    std::int64_t ms;
    const char* npt;
    const char* clock;
  } cases[] = {
      {0, 0, "npt=0.000s", "00:00:00"},
      {12.345, 12345, "npt=12.345s", "00:00:12"},
      {1.0005, 1001, "npt=1.001s", "00:00:01"},  // half a millisecond rounds up
      {1.0004, 1000, "npt=1.000s", "00:00:01"},
      {0.4995, 500, "npt=0.500s", "00:00:01"},  // half a second rounds up
      {0.4994, 499, "npt=0.499s", "00:00:00"},
      {59.5, 59500, "npt=59.500s", "00:01:00"},
      {3599.4, 3599400, "npt=3599.400s", "00:59:59"},
      {3599.5, 3599500, "npt=3599.500s", "01:00:00"},
      {36000 * 10 + 61, 360061000, "npt=360061.000s", "100:01:01"},  // hours grow past two digits
      {-3, 0, "npt=0.000s", "00:00:00"},
      {std::numeric_limits<double>::quiet_NaN(), 0, "npt=0.000s", "00:00:00"},
      {std::numeric_limits<double>::infinity(), 0, "npt=0.000s", "00:00:00"},
      {1e300, 1000000000000000, "npt=1000000000000.000s", "277777777:46:40"},  // held, not overflowed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Milliseconds(c.seconds), c.ms) << c.seconds;
    EXPECT_EQ(NptTime(c.seconds), c.npt) << c.seconds;
    EXPECT_EQ(ClockTime(c.seconds), c.clock) << c.seconds;
  }
}

TEST(Levels, NeverSkipTable) {
  struct Case {
    std::vector<int> wanted, levels;
  } cases[] = {
      {{}, {}},
      {{2, 3, 2}, {1, 2, 1}},
      {{1, 3, 3, 2}, {1, 2, 2, 2}},
      {{3, 1, 2}, {1, 1, 2}},  // a shallower heading later starts again at 1
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 2}, {1, 2, 3, 4, 5, 6, 6, 6, 2}},  // nothing deeper than 6
      {{0, -4, 1, 2}, {1, 1, 1, 2}},                               // below 1 counts as 1
      {{4, 6, 5, 6, 4}, {1, 2, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    const auto levels = LevelsThatNeverSkip(c.wanted);
    EXPECT_EQ(levels, c.levels) << ::testing::PrintToString(c.wanted);
    // Whatever came in, what goes out is a level sequence WriteBook accepts after the title.
    int previous = 1;
    for (int level : levels) {
      EXPECT_GE(level, 1);
      EXPECT_LE(level, previous + 1);
      previous = level;
    }
  }
}

TEST(Book, FileNamesOrderAndEncodingDeclarations) {
  const auto files = WriteOrFail(Sample());
  std::vector<std::string> names;
  for (const BookFile& f : files)
    names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ncc.html", "s0001.smil", "s0002.smil", "s0003.smil", "s0004.smil",
                                             "s0005.smil", "text.html"}));
  for (const BookFile& f : files) {
    EXPECT_EQ(f.bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << f.name;
    const bool html = f.name.size() > 5 && f.name.substr(f.name.size() - 5) == ".html";
    if (html) {
      EXPECT_NE(f.bytes.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""), std::string::npos);
      EXPECT_NE(f.bytes.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"),
                std::string::npos);
    } else {
      EXPECT_NE(f.bytes.find("<!DOCTYPE smil PUBLIC \"-//W3C//DTD SMIL 1.0//EN\""), std::string::npos);
    }
  }
  // The Japanese texts go through as the UTF-8 bytes they were.
  EXPECT_NE(FileNamed(files, "ncc.html").find("<title>" + kHonNoTitle + "</title>"), std::string::npos);
  EXPECT_NE(FileNamed(files, "text.html").find(">one" + kKuten + "</p>"), std::string::npos);
}

TEST(Book, EveryFileIsWellFormedXml) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is missing (scripts/setup installs libxml2-utils)";
  ExpectEveryFileWellFormed(WriteOrFail(Sample()));
}

// The DTDs of XHTML 1.0 Transitional and SMIL 1.0, where the machine's XML catalog has them
// (Debian's w3c-sgml-lib), catch an element or attribute the players' parsers do not expect.
bool HaveDtds() {
  return HaveXmllint() &&
         std::system(
             "xmlcatalog /etc/xml/catalog '-//W3C//DTD SMIL 1.0//EN' >/dev/null 2>&1 && "
             "xmlcatalog /etc/xml/catalog '-//W3C//DTD XHTML 1.0 Transitional//EN' >/dev/null 2>&1") == 0;
}

TEST(Book, EveryFileIsValidAgainstItsDoctype) {
  if (!HaveDtds()) GTEST_SKIP() << "the XHTML 1.0 and SMIL 1.0 DTDs are not in the XML catalog (w3c-sgml-lib)";
  for (const BookFile& f : WriteOrFail(Sample()))
    EXPECT_EQ(XmllintComplaints(f, "--valid"), "") << f.name;
}

TEST(Ncc, MetaDescribeTheBook) {
  const auto files = WriteOrFail(Sample());
  const std::string& ncc = FileNamed(files, "ncc.html");
  const std::map<std::string, std::string> expected = {
      {"dc:title", kHonNoTitle},
      {"dc:creator", "Creator Name"},
      {"dc:date", "2027-01-03"},
      {"dc:format", "Daisy 2.02"},
      {"dc:identifier", "recitara-20270103-0001"},
      {"dc:language", "ja"},
      {"dc:publisher", "Harrowfen"},
      {"ncc:charset", "utf-8"},
      {"ncc:pageFront", "0"},
      {"ncc:pageNormal", "0"},
      {"ncc:pageSpecial", "0"},
      {"ncc:tocItems", "5"},
      {"ncc:totalTime", "00:00:11"},  // 1.5 + 6.125 + 3 s
      {"ncc:multimediaType", "audioFullText"},
      {"ncc:files", "10"},  // ncc.html, five SMIL files, text.html, three audio files
      {"ncc:depth", "2"},
      {"ncc:generator", "Recitara 3.38"},
      {"ncc:narrator", "Open JTalk M001"},
  };
  for (const auto& [name, content] : expected)
    EXPECT_EQ(MetaOf(ncc, name), content) << name;

  // A creator or narrator nobody named is left out rather than written empty.
  Book anonymous = Sample();
  anonymous.info.creator.clear();
  anonymous.info.narrator = " ";
  const auto anonymousFiles = WriteOrFail(anonymous);
  const std::string& bare = FileNamed(anonymousFiles, "ncc.html");
  EXPECT_EQ(MetaOf(bare, "dc:creator"), "(none)");
  EXPECT_EQ(MetaOf(bare, "ncc:narrator"), "(none)");
  EXPECT_EQ(MetaOf(bare, "dc:title"), kHonNoTitle);
}

TEST(Ncc, TitleFirstThenHeadingsEachLinkedToTheFirstParOfItsSmil) {
  const auto files = WriteOrFail(Sample());
  const std::string& ncc = FileNamed(files, "ncc.html");
  const auto headings =
      Matches(ncc, "<h([1-6])( class=\"title\")? id=\"([^\"]+)\"><a href=\"([^\"#]+)#([^\"]+)\">([^<]*)</a></h\\1>");
  ASSERT_EQ(headings.size(), 5u) << ncc;
  const std::string body = ncc.substr(ncc.find("<body>"));
  EXPECT_EQ(body.find("<h1 class=\"title\" id="), std::string("<body>\n").size()) << "the title is not the first entry";
  const std::vector<std::string> levels = {"1", "1", "2", "2", "1"};
  const std::vector<std::string> texts = {kHonNoTitle, kDaiIsshou, "Part A", "Part B", "End"};
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const auto& h = headings[i];
    EXPECT_EQ(h[1], levels[i]);
    EXPECT_EQ(h[2].matched, i == 0) << "only the title has class=\"title\"";
    EXPECT_EQ(h[6], texts[i]);
    const std::string& smil = FileNamed(files, h[4]);
    EXPECT_EQ(h[4], "s000" + std::to_string(i + 1) + ".smil");
    // The link lands on the text element of the SMIL's first par, which points back at this heading.
    const auto pars =
        Matches(smil, "<par endsync=\"last\" id=\"[^\"]+\">\n<text src=\"([^\"]+)\" [^>]*id=\"([^\"]+)\"/>");
    ASSERT_FALSE(pars.empty()) << smil;
    EXPECT_EQ(pars[0][2], h[5].str());
    EXPECT_EQ(pars[0][1], "ncc.html#" + h[3].str());
  }
}

TEST(Smil, HeadMetaLayoutAndOneParPerSentence) {
  const Book b = Sample();
  const auto files = WriteOrFail(b);
  const std::string& content = FileNamed(files, "text.html");
  for (std::size_t s = 0; s < b.sections.size(); ++s) {
    const std::string name = "s000" + std::to_string(s + 1) + ".smil";
    const std::string& smil = FileNamed(files, name);
    EXPECT_EQ(MetaOf(smil, "dc:format"), "Daisy 2.02") << name;
    EXPECT_EQ(MetaOf(smil, "dc:identifier"), b.info.identifier) << name;
    EXPECT_EQ(MetaOf(smil, "dc:title"), b.info.title) << name;
    EXPECT_EQ(MetaOf(smil, "ncc:generator"), b.info.generator) << name;
    const auto region = Matches(smil, "<layout>\n<region id=\"([^\"]+)\"/>\n</layout>");
    ASSERT_EQ(region.size(), 1u) << smil;

    const auto pars = Matches(smil,
                              "<par endsync=\"last\" id=\"[^\"]+\">\n"
                              "<text src=\"([^\"#]+)#([^\"]+)\" region=\"([^\"]+)\" id=\"[^\"]+\"/>\n"
                              "<audio src=\"([^\"]+)\" clip-begin=\"npt=([0-9.]+)s\" clip-end=\"npt=([0-9.]+)s\" "
                              "id=\"[^\"]+\"/>\n</par>");
    const auto& sentences = b.sections[s].sentences;
    ASSERT_EQ(pars.size(), sentences.size()) << smil;
    EXPECT_EQ(Matches(smil, "<par ").size(), sentences.size()) << "a par the pattern above does not describe";
    for (std::size_t k = 0; k < pars.size(); ++k) {
      const auto& p = pars[k];
      EXPECT_EQ(p[1], k == 0 ? "ncc.html" : "text.html") << name << " par " << k;
      EXPECT_EQ(p[3], region[0][1].str());
      EXPECT_EQ(p[4], sentences[k].clip.audioFile);
      EXPECT_EQ(MsOf(p[5]), Milliseconds(sentences[k].clip.begin));
      EXPECT_EQ(MsOf(p[6]), Milliseconds(sentences[k].clip.end));
      if (k > 0) {
        // The sentence's element in the content document holds its text.
        EXPECT_NE(content.find("<p id=\"" + p[2].str() + "\">" + sentences[k].text + "</p>"), std::string::npos)
            << p[2];
      }
    }
  }
  // The content document has every sentence, each section's first as its heading element.
  EXPECT_NE(content.find("<h1 class=\"title\" id=\"x00001\">" + kHonNoTitle + "</h1>"), std::string::npos) << content;
  EXPECT_NE(content.find("<h2 id=\"x00004\">Part A</h2>"), std::string::npos) << content;
  EXPECT_EQ(Matches(content, " id=\"x\\d+\"").size(), 9u);
}

TEST(Book, EveryIdIsUniqueAndEveryLinkLands) {
  const auto files = WriteOrFail(Sample());
  std::map<std::string, std::string> owner;  // id -> file
  std::map<std::string, std::set<std::string>> idsOf;
  for (const BookFile& f : files) {
    for (const auto& m : Matches(f.bytes, " id=\"([^\"]+)\"")) {
      const auto [it, fresh] = owner.emplace(m[1], f.name);
      EXPECT_TRUE(fresh) << "id " << m[1] << " in " << f.name << " and " << it->second;
      idsOf[f.name].insert(m[1]);
    }
  }
  std::size_t links = 0;
  for (const BookFile& f : files) {
    for (const auto& m : Matches(f.bytes, "(?:href|src)=\"([^\"#]+)#([^\"]+)\"")) {
      EXPECT_TRUE(idsOf[m[1]].count(m[2])) << f.name << " links to " << m[1] << "#" << m[2];
      ++links;
    }
  }
  EXPECT_EQ(links, 5u + 9u);  // the ncc's headings, and each SMIL par's text
}

TEST(Times, SumsAreExactToTheMillisecond) {
  // Thirds of a second, measured a little off: each end rounds on its own, and a clip may begin
  // up to a millisecond from where the last ended; the sums must still be whole and agree.
  Book b;
  b.sections = {
      {1, "T", {Said("T", "a001.wav", 0.0004, 1.0 / 3)}},
      {1, "A", {Said("A", "a001.wav", 1.0 / 3 + 0.0009, 2.0 / 3), Said("a", "a001.wav", 2.0 / 3, 1.0)}},
      {2,
       "B",
       {Said("B", "a002.wav", 0, 0.1 + 0.2), Said("b", "a002.wav", 0.3, 0.7001),
        Said("b", "a002.wav", 0.7, 2.0 / 3 + 1)}},
      {1, "C", {Said("C", "a003.wav", 0, 3599.9996)}},
  };
  b.audio = {{"a001.wav", 1.0}, {"a002.wav", 1.0 / 3 + 4.0 / 3}, {"a003.wav", 3600}};
  const auto files = WriteOrFail(b);

  std::int64_t elapsed = 0;
  std::map<std::string, std::int64_t> heard;  // file -> end of its last clip
  for (std::size_t s = 0; s < b.sections.size(); ++s) {
    const std::string& smil = FileNamed(files, "s000" + std::to_string(s + 1) + ".smil");
    std::int64_t sum = 0;
    for (const auto& clip :
         Matches(smil, "src=\"([^\"]+)\" clip-begin=\"npt=([0-9.]+)s\" clip-end=\"npt=([0-9.]+)s\"")) {
      const std::int64_t begin = MsOf(clip[2]), end = MsOf(clip[3]);
      EXPECT_EQ(begin, heard[clip[1]]) << "a gap or overlap in " << clip[1];
      heard[clip[1]] = end;
      sum += end - begin;
    }
    const auto dur = Matches(smil, "<seq dur=\"([0-9]+\\.[0-9]{3})s\">");
    ASSERT_EQ(dur.size(), 1u) << smil;
    EXPECT_EQ(MsOf(dur[0][1]), sum);
    EXPECT_EQ(ClockMsOf(MetaOf(smil, "ncc:timeInThisSmil")), sum);
    EXPECT_EQ(ClockMsOf(MetaOf(smil, "ncc:totalElapsedTime")), elapsed);
    elapsed += sum;
  }
  // Each file's clips end exactly at its length, rounded once.
  EXPECT_EQ(heard["a001.wav"], 1000);
  EXPECT_EQ(heard["a002.wav"], 1667);
  EXPECT_EQ(heard["a003.wav"], 3600000);
  EXPECT_EQ(elapsed, 1000 + 1667 + 3600000);
  EXPECT_EQ(MetaOf(FileNamed(files, "ncc.html"), "ncc:totalTime"), "01:00:03");  // 3602.667 s
  EXPECT_EQ(MetaOf(FileNamed(files, "s0004.smil"), "ncc:timeInThisSmil"), "01:00:00.000");
  EXPECT_EQ(MetaOf(FileNamed(files, "s0004.smil"), "ncc:totalElapsedTime"), "00:00:02.667");
}

TEST(Validation, RefusesBrokenBooksWithAReason) {
  struct Case {
    const char* what;
    std::function<void(Book&)> spoil;
    const char* reason;  // part of the error
  } cases[] = {
      {"a gap of 2 ms", [](Book& b) { b.sections[1].sentences[1].clip.begin = 1.252; },
       "section 2, sentence 2 begins at 1.252 s"},
      {"an overlap of 2 ms", [](Book& b) { b.sections[2].sentences[0].clip.begin = 3.498; },
       "section 3, sentence 1 begins"},
      {"a file not begun at 0", [](Book& b) { b.sections[3].sentences[0].clip.begin = 0.01; },
       "where the file begins at 0.000 s"},
      {"a file not played to its end", [](Book& b) { b.audio[2].seconds = 3.002; },
       "the clips of a003.mp3 end at 3.000 s"},
      {"a clip past its file's end", [](Book& b) { b.audio[2].seconds = 2.99; }, "past the end of a003.mp3"},
      {"clips out of order", [](Book& b) { std::swap(b.sections[3].sentences[1], b.sections[3].sentences[2]); },
       "section 4, sentence 2 begins"},
      {"a clip of no length", [](Book& b) { b.sections[3].sentences[2].clip.end = 2.0; },
       "section 4, sentence 3 has no length"},
      {"a time that is no number", [](Book& b) { b.sections[1].sentences[0].clip.end = std::nan(""); }, "not a number"},
      {"an unknown audio file", [](Book& b) { b.sections[4].sentences[0].clip.audioFile = "a004.mp3"; },
       "\"a004.mp3\", which the book does not have"},
      {"an audio file no clip plays", [](Book& b) { b.audio.push_back(AudioFile{"a004.mp3", 1}); },
       "no sentence plays the audio file a004.mp3"},
      {"an audio file listed twice", [](Book& b) { b.audio.push_back(b.audio[0]); }, "a001.mp3 is listed twice"},
      {"an audio file of no length", [](Book& b) { b.audio[0].seconds = 0.0004; }, "a001.mp3 has no length"},
      {"an upper-case audio name", [](Book& b) { b.audio[0].name = "A001.mp3"; }, "not a lower-case 8.3"},
      {"a long audio name", [](Book& b) { b.audio[0].name = "track0001.mp3"; }, "not a lower-case 8.3"},
      {"a space in an audio name", [](Book& b) { b.audio[0].name = "a 01.mp3"; }, "not a lower-case 8.3"},
      {"an audio type DAISY 2.02 lacks", [](Book& b) { b.audio[0].name = "a001.ogg"; }, "not a lower-case 8.3"},
      {"a heading level skipped", [](Book& b) { b.sections[2].level = 3; },
       "section 3 is at level 3 after a section at level 1"},
      {"a title below level 1", [](Book& b) { b.sections[0].level = 2; }, "the title (section 1) is not at level 1"},
      {"a level below 1", [](Book& b) { b.sections[4].level = 0; }, "section 5 is at level 0, outside 1 to 6"},
      {"a level past 6", [](Book& b) { b.sections[4].level = 7; }, "section 5 is at level 7, outside 1 to 6"},
      {"no section at all", [](Book& b) { b.sections.clear(); }, "no section"},
      {"a section with nothing to speak", [](Book& b) { b.sections[4].sentences.clear(); },
       "section 5 has no sentence"},
      {"a heading of only controls", [](Book& b) { b.sections[1].heading = "\x01\x02 "; },
       "section 2 has no heading text"},
      {"no title", [](Book& b) { b.info.title.clear(); }, "the book has no title"},
      {"no identifier", [](Book& b) { b.info.identifier = "  "; }, "the book has no identifier"},
      {"no publisher", [](Book& b) { b.info.publisher.clear(); }, "the book has no publisher"},
      {"no generator", [](Book& b) { b.info.generator.clear(); }, "the book has no generator"},
      {"a date in another form", [](Book& b) { b.info.date = "2027/01/03"; }, "is not a yyyy-mm-dd date"},
      {"a day the month lacks", [](Book& b) { b.info.date = "2027-02-29"; }, "is not a yyyy-mm-dd date"},
      {"month 13", [](Book& b) { b.info.date = "2027-13-01"; }, "is not a yyyy-mm-dd date"},
  };
  for (const Case& c : cases) {
    Book b = Sample();
    c.spoil(b);
    std::string error;
    EXPECT_TRUE(Write(b, &error).empty()) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  // The refusals do not need somewhere to put the reason.
  Book b = Sample();
  b.info.title.clear();
  EXPECT_TRUE(WriteBook(b.info, b.sections, b.audio, nullptr).empty());
}

TEST(Validation, AcceptsWhatIsWithinAMillisecondAndEdgeDates) {
  Book b = Sample();
  b.sections[1].sentences[1].clip.begin = 1.251;  // 1 ms gap
  b.sections[2].sentences[0].clip.begin = 3.499;  // 1 ms overlap
  b.sections[3].sentences[0].clip.begin = 0.001;  // 1 ms after the file's start
  b.audio[2].seconds = 3.001;                     // the last clip 1 ms short of the end
  b.sections[1].sentences[0].clip.end = 1.2504;   // rounds to the same millisecond
  b.info.date = "2028-02-29";
  const auto files = WriteOrFail(b);
  const std::string& s2 = FileNamed(files, "s0002.smil");
  EXPECT_NE(s2.find("clip-begin=\"npt=1.250s\" clip-end=\"npt=3.500s\""), std::string::npos) << s2;
  EXPECT_NE(FileNamed(files, "s0003.smil").find("clip-begin=\"npt=3.500s\" clip-end=\"npt=4.000s\""),
            std::string::npos);
  EXPECT_NE(FileNamed(files, "s0004.smil").find("clip-begin=\"npt=0.000s\" clip-end=\"npt=0.750s\""),
            std::string::npos);
  EXPECT_NE(FileNamed(files, "s0005.smil").find("clip-begin=\"npt=2.500s\" clip-end=\"npt=3.001s\""),
            std::string::npos);
  EXPECT_EQ(MetaOf(FileNamed(files, "s0005.smil"), "ncc:timeInThisSmil"), "00:00:00.501");

  // A book that is only its title page is still a book.
  Book title = Sample();
  title.sections.resize(1);
  title.audio.resize(1);
  const auto only = WriteOrFail(title);
  EXPECT_EQ(only.size(), 3u);
  EXPECT_EQ(MetaOf(FileNamed(only, "ncc.html"), "ncc:files"), "4");
  EXPECT_EQ(MetaOf(FileNamed(only, "ncc.html"), "ncc:depth"), "1");
}

TEST(Validation, AFileMayGoOnAfterAnother) {
  // The title and the last section share a file, with another in between; order within each
  // file is what counts.
  Book b;
  b.sections = {{1, "T", {Said("T", "a001.mp3", 0, 1)}},
                {1, "A", {Said("A", "a002.mp3", 0, 2)}},
                {1, "B", {Said("B", "a001.mp3", 1, 1.5)}}};
  b.audio = {{"a001.mp3", 1.5}, {"a002.mp3", 2}};
  const auto files = WriteOrFail(b);
  EXPECT_NE(FileNamed(files, "s0003.smil").find("src=\"a001.mp3\" clip-begin=\"npt=1.000s\" clip-end=\"npt=1.500s\""),
            std::string::npos);
  EXPECT_EQ(MetaOf(FileNamed(files, "s0003.smil"), "ncc:totalElapsedTime"), "00:00:03.000");

  // Taken the other way round, the shared file's clips run backwards.
  std::swap(b.sections[0].sentences[0].clip, b.sections[2].sentences[0].clip);
  std::string error;
  EXPECT_TRUE(Write(b, &error).empty());
  EXPECT_NE(error.find("section 1, sentence 1 begins at 1.000 s in a001.mp3"), std::string::npos) << error;
}

TEST(Escaping, HostileTextsStayWellFormedAndReadAsWritten) {
  Book b = Sample();
  b.info.title = "</title><script>alert(\"x\")</script> & 'q'";
  b.info.creator = "\"quoted\" <creator>";
  b.info.identifier = "id\"/><meta name=\"x";
  b.info.publisher = "A & B";
  b.info.narrator = "]]> <!-- -->";
  b.sections[0].heading = "</h1><script>x</script>";
  b.sections[1].heading =
      "\x01"
      "bell\x07 tab\t" +
      kDaiIsshou;  // controls XML forbids
  b.sections[2].heading =
      "bad \xFF\xFE utf-8 \xC0\xAF \xED\xA0\x80 \xEF\xBF\xBE end";  // malformed, a surrogate, U+FFFE
  b.sections[1].sentences[1].text = "]]><![CDATA[ & &amp; <p>";
  b.sections[2].sentences[1].text = "'single' \"double\"";
  const auto files = WriteOrFail(b);
  const std::string& ncc = FileNamed(files, "ncc.html");
  const std::string& content = FileNamed(files, "text.html");
  EXPECT_NE(
      ncc.find("<title>&lt;/title&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;</title>"),
      std::string::npos)
      << ncc;
  EXPECT_EQ(MetaOf(ncc, "dc:identifier"), "id&quot;/&gt;&lt;meta name=&quot;x");
  EXPECT_EQ(MetaOf(ncc, "dc:creator"), "&quot;quoted&quot; &lt;creator&gt;");
  EXPECT_EQ(MetaOf(ncc, "ncc:narrator"), "]]&gt; &lt;!-- --&gt;");
  EXPECT_NE(ncc.find(">&lt;/h1&gt;&lt;script&gt;x&lt;/script&gt;</a></h1>"), std::string::npos) << ncc;
  EXPECT_NE(ncc.find(">bell tab\t" + kDaiIsshou + "</a></h1>"), std::string::npos) << ncc;
  EXPECT_NE(ncc.find(">bad  utf-8    end</a></h2>"), std::string::npos) << ncc;
  EXPECT_NE(content.find(">]]&gt;&lt;![CDATA[ &amp; &amp;amp; &lt;p&gt;</p>"), std::string::npos) << content;
  EXPECT_NE(content.find(">&#39;single&#39; &quot;double&quot;</p>"), std::string::npos) << content;
  for (const BookFile& f : files) {
    EXPECT_EQ(f.bytes.find('\x01'), std::string::npos) << f.name;
    EXPECT_EQ(f.bytes.find('\x07'), std::string::npos) << f.name;
    EXPECT_EQ(f.bytes.find("<script"), std::string::npos) << f.name;
    EXPECT_EQ(f.bytes.find("\xEF\xBF\xBE"), std::string::npos) << f.name;
  }
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is missing (scripts/setup installs libxml2-utils)";
  ExpectEveryFileWellFormed(files);
  if (HaveDtds()) {
    for (const BookFile& f : files)
      EXPECT_EQ(XmllintComplaints(f, "--valid"), "") << f.name;
  }
}

}  // namespace
