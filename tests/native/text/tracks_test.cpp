// Cutting a source into tracks: where the cuts fall, and that the tracks together speak
// exactly what the whole text speaks.
#include "tracks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dictionary_matcher.h"
#include "text_encoding.h"
#include "utf.h"
#include "test_files.h"

using namespace text;

namespace {

std::string S(const char* utf8) { return Utf8ToSjis(utf8); }
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
std::string Piece(const std::string& sjis, const TrackRange& t) { return sjis.substr(t.begin, t.end - t.begin); }

// The tracks cover the text whole, in order, without overlap or empty pieces.
void ExpectCover(const std::string& sjis, const std::vector<TrackRange>& tracks) {
  ASSERT_FALSE(tracks.empty());
  EXPECT_EQ(tracks.front().begin, 0u);
  EXPECT_EQ(tracks.back().end, sjis.size());
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    if (!sjis.empty()) {
      EXPECT_LT(tracks[k].begin, tracks[k].end) << k;
    }
    if (k) {
      EXPECT_EQ(tracks[k].begin, tracks[k - 1].end) << k;
    }
  }
}

std::vector<std::size_t> SpokenLengths(const std::string& sjis, const std::vector<TrackRange>& tracks) {
  std::vector<std::size_t> out;
  for (const TrackRange& t : tracks) out.push_back(SpokenCharacters(Piece(sjis, t)));
  return out;
}

TEST(Tracks, SpokenCharactersPassOverWhiteSpace) {
  struct Case { const char* text; std::size_t spoken; } cases[] = {
      {"", 0},
      {"あいう。", 4},
      {"あ い\tう\r\nえ　お", 5},  // the ideographic space is silent too
      {"abc 123", 6},
      {"\xE3\x80\x80\r\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SpokenCharacters(S(c.text)), c.spoken) << c.text;
  // A lead byte with nothing after it is one character, not a read past the end.
  EXPECT_EQ(SpokenCharacters(std::string("a\x82", 2)), 2u);
}

TEST(Tracks, NothingAskedIsOneTrack) {
  const std::string s = Repeat(S("あいうえお。\r\n"), 50);
  EXPECT_EQ(PlanTracks(s, {}, {}), (std::vector<TrackRange>{{0, s.size(), false}}));
  EXPECT_EQ(PlanTracks("", {}, {true, 100, 50}).size(), 1u);
}

// Sentences of six spoken characters: a cut after 。 can only fall on a multiple of six.
TEST(Tracks, LengthCutsFallOnTheSentenceEndNearestTheTarget) {
  const std::string sentence = S("あいうえお。");
  const std::string s = Repeat(sentence, 100);  // 600 spoken characters
  TrackPlanRequest request;
  request.targetCharacters = 100;
  const auto tracks = PlanTracks(s, {}, request);
  ExpectCover(s, tracks);
  // 102 is nearer 100 than 96 is.
  EXPECT_EQ(SpokenLengths(s, tracks), (std::vector<std::size_t>{102, 102, 102, 102, 102, 90}));
  for (const TrackRange& t : tracks) EXPECT_EQ(Piece(s, t).substr(Piece(s, t).size() - 2), S("。"));
}

TEST(Tracks, ACutTakesTheClosingBracketAndLineBreakWithItsSentence) {
  const std::string s = Repeat(S("「あいうえ。」\r\n"), 40);  // 7 spoken each
  TrackPlanRequest request;
  request.targetCharacters = 70;
  const auto tracks = PlanTracks(s, {}, request);
  ExpectCover(s, tracks);
  ASSERT_GT(tracks.size(), 1u);
  for (std::size_t k = 0; k + 1 < tracks.size(); ++k) {
    EXPECT_EQ(Piece(s, tracks[k]).substr(Piece(s, tracks[k]).size() - 6), S("。」\r\n")) << k;
    EXPECT_FALSE(tracks[k + 1].insideQuote) << k;
  }
}

TEST(Tracks, LengthCutsWithoutSentenceEndsAndShortTexts) {
  TrackPlanRequest request;
  request.targetCharacters = 300;
  // No sentence end at all: cut where the target falls, on a character boundary.
  const std::string run = Repeat(S("あ"), 1000);
  const auto tracks = PlanTracks(run, {}, request);
  ExpectCover(run, tracks);
  EXPECT_EQ(SpokenLengths(run, tracks), (std::vector<std::size_t>{300, 300, 300, 100}));
  for (const TrackRange& t : tracks) EXPECT_EQ(t.begin % 2, 0u);
  // Shorter than a track, or over it by less than a tenth: one track.
  for (int n : {1, 299, 300, 330}) EXPECT_EQ(PlanTracks(Repeat(S("あ。"), n / 2), {}, request).size(), 1u) << n;
}

// A voice that takes twice as long over a kanji: a track of kanji-dense sentences holds fewer
// of them, so both kinds of track last about as long.
TEST(Tracks, KanjiWeighAsTheVoiceReadsThem) {
  const std::string dense = Repeat(S("漢字熟語文。"), 50);  // 5 kanji and 。: 11 at weight 2
  const std::string light = Repeat(S("かなのぶん。"), 50);  // 6
  const std::string s = dense + light;
  EXPECT_EQ(CountSpoken(s).kanji, 250u);
  EXPECT_EQ(CountSpoken(s).other, 250u);
  EXPECT_EQ(CountSpoken(s).pauses, 100u);
  TrackPlanRequest request;
  request.targetCharacters = 66;
  request.kanjiWeight = 2.0;
  const auto tracks = PlanTracks(s, {}, request);
  ExpectCover(s, tracks);
  for (const TrackRange& t : tracks) {
    const SpokenMix mix = CountSpoken(Piece(s, t));
    const double length =
        2.0 * static_cast<double>(mix.kanji) + static_cast<double>(mix.other) + static_cast<double>(mix.pauses);
    if (t.end != s.size()) {
      EXPECT_NEAR(length, 66.0, 6.0) << t.begin;
    }
  }
  // By characters alone the same target gives the kanji-dense tracks two sentences more.
  request.kanjiWeight = 1.0;
  EXPECT_EQ(SpokenCharacters(Piece(s, PlanTracks(s, {}, request)[0])), 66u);
}

// Where a voice pauses, counted apart: commas and sentence marks, and a line that ends without
// one (a heading); a line break after a mark, blank lines and spaces are no pause of their
// own, and brackets are not read.
TEST(Tracks, PausesAreCountedWhereTheVoicePauses) {
  struct Case { const char* text; std::size_t kanji, other, pauses; } cases[] = {
      {"はい、そうです。", 0, 6, 2},
      {"第一章\r\n\r\n本文。\r\n", 5, 0, 2},
      {"「はい！」\r\nいいえ？", 0, 5, 2},
      {"　\r\n\r\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const SpokenMix mix = CountSpoken(S(c.text));
    EXPECT_EQ(mix.kanji, c.kanji) << c.text;
    EXPECT_EQ(mix.other, c.other) << c.text;
    EXPECT_EQ(mix.pauses, c.pauses) << c.text;
  }
  // A heavy pause makes a track of short sentences hold fewer of them.
  const std::string s = Repeat(S("はい。"), 100);
  TrackPlanRequest request;
  request.targetCharacters = 60;
  request.pauseWeight = 4;  // a pause as long as four kana: each sentence weighs 6
  EXPECT_EQ(SpokenCharacters(Piece(s, PlanTracks(s, {}, request)[0])), 30u);
}

TEST(Tracks, TheLimitAloneCutsIntoFewestEvenTracks) {
  const std::string s = Repeat(S("あいうえお。"), 100);  // 600
  TrackPlanRequest request;
  request.maxCharacters = 250;
  const auto tracks = PlanTracks(s, {}, request);
  ExpectCover(s, tracks);
  const auto lengths = SpokenLengths(s, tracks);
  EXPECT_EQ(lengths.size(), 3u);
  for (std::size_t n : lengths) {
    EXPECT_LE(n, 250u);
    EXPECT_GE(n, 150u);
  }
  // A length target larger than the limit is held to it; no track ever passes it.
  request.targetCharacters = 1000;
  for (std::size_t n : SpokenLengths(s, PlanTracks(s, {}, request))) EXPECT_LE(n, 250u);
  const std::string run = Repeat(S("あ"), 1000);
  for (std::size_t n : SpokenLengths(run, PlanTracks(run, {}, request))) EXPECT_LE(n, 250u);
}

const char kHeadings[] =
    "題名\r\n作者\r\n\r\n"
    "［＃５字下げ］第一部［＃「第一部」は大見出し］\r\n\r\n"
    "［＃７字下げ］一［＃「一」は中見出し］\r\n\r\n本文の一。\r\n"
    "［＃７字下げ］二［＃「二」は中見出し］\r\n\r\n本文の二。\r\n"
    "［＃見出し］三［＃見出し終わり］\r\n本文の三。\r\n";

TEST(Tracks, HeadingsCutBeforeTheirLinesAndPartTitlesJoinTheirFirstChapter) {
  TextPasses passes;
  passes.aozora = AozoraRuby::kReading;
  const PreparedText p = PrepareText(S(kHeadings), passes);
  ASSERT_EQ(p.headings.size(), 4u);
  TrackPlanRequest request;
  request.atHeadings = true;
  const auto tracks = PlanTracks(p.sjis, p.headings, request);
  ExpectCover(p.sjis, tracks);
  ASSERT_EQ(tracks.size(), 3u);
  // The title and the author, the part title and chapter one; then two; then three.
  EXPECT_EQ(Piece(p.sjis, tracks[0]).rfind(S("題名"), 0), 0u);
  EXPECT_NE(Piece(p.sjis, tracks[0]).find(S("第一部")), std::string::npos);
  EXPECT_NE(Piece(p.sjis, tracks[0]).find(S("本文の一")), std::string::npos);
  EXPECT_EQ(Piece(p.sjis, tracks[1]).find_first_not_of(S("　")), Piece(p.sjis, tracks[1]).find(S("二")));
  EXPECT_NE(Piece(p.sjis, tracks[2]).find(S("本文の三")), std::string::npos);

  // Without headings, or with cutting at them off, one track.
  EXPECT_EQ(PlanTracks(p.sjis, {}, request).size(), 1u);
  EXPECT_EQ(PlanTracks(p.sjis, p.headings, {}).size(), 1u);
}

TEST(Tracks, ALongChapterIsCutByLengthToo) {
  TextPasses passes;
  passes.aozora = AozoraRuby::kReading;
  const std::string text = S(kHeadings) + Repeat(S("あいうえお。"), 50);
  const PreparedText p = PrepareText(text, passes);
  TrackPlanRequest request;
  request.atHeadings = true;
  request.targetCharacters = 120;
  const auto tracks = PlanTracks(p.sjis, p.headings, request);
  ExpectCover(p.sjis, tracks);
  EXPECT_EQ(tracks.size(), 5u);  // one, two, and three with its 300 more characters in three
}

TEST(Tracks, ABracketOpenAtACutIsClosedAndReopened) {
  Voice2Settings v2;
  v2.voiceName = "Recitara Tone 2";
  const std::string s = S("地の文。「あいうえお。かきくけこ。」後の文。");
  TrackPlanRequest request;
  request.targetCharacters = 10;
  const auto tracks = PlanTracks(s, {}, request);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_FALSE(tracks[0].insideQuote);
  EXPECT_TRUE(tracks[1].insideQuote);
  PreparedText p;
  p.sjis = s;
  const std::string open = OpeningTags(v2);
  for (const TrackRange& t : tracks) {
    const std::u16string spoken = TrackText(p, t, v2);
    const std::string back = Utf16ToSjis(spoken);
    std::size_t opens = 0, closes = 0;
    for (std::size_t at = back.find(open); at != std::string::npos; at = back.find(open, at + 1)) ++opens;
    for (std::size_t at = back.find(kClosingTags); at != std::string::npos; at = back.find(kClosingTags, at + 1))
      ++closes;
    EXPECT_EQ(opens, 1u);
    EXPECT_EQ(closes, 1u);
  }
  EXPECT_EQ(Utf16ToSjis(TrackText(p, tracks[1], v2)).rfind(open, 0), 0u) << "voice 2 goes on from the start";
  // Without voice 2 the pieces are the text as it stands.
  EXPECT_EQ(TrackText(p, tracks[1], std::nullopt), SjisToUtf16(Piece(s, tracks[1])));
}

TEST(Tracks, EachTrackGetsItsOwnGaiji) {
  PreparedText p;
  const std::string mark = "\xF0\x40";
  p.sjis = S("一") + mark + S("。\r\n二") + mark + mark + S("。");
  p.gaiji = {{2, U'\U00020B9F', 0}, {10, U'\u9DD7', 0}, {12, U'\u304B', U'\u309A'}};
  TrackPlanRequest request;
  request.targetCharacters = 3;
  const auto tracks = PlanTracks(p.sjis, {}, request);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(TrackText(p, tracks[0], std::nullopt), u"一\U00020B9F。\r\n");
  EXPECT_EQ(TrackText(p, tracks[1], std::nullopt), u"二\u9DD7\u304B\u309A。");
}

// The dictionary moves the text after the clean-up found its headings and gaiji: they are
// carried to where they now stand.
TEST(Tracks, TheDictionaryKeepsHeadingsAndGaijiInPlace) {
  TextPasses passes;
  passes.aozora = AozoraRuby::kReading;
  const DictionaryMatcher dictionary(std::vector<DictionaryEntry>{{"本文", "ほんぶんというながいよみ"}});  // UTF-8
  passes.dictionary = &dictionary;
  const std::string text = S(kHeadings) + S("※［＃「口＋七」、U+20B9F、123-4］本文。\r\n");
  const PreparedText p = PrepareText(text, passes);
  ASSERT_EQ(p.headings.size(), 4u);
  for (const AozoraHeading& h : p.headings) {
    const std::string heading = p.sjis.substr(h.begin, h.end - h.begin);
    EXPECT_TRUE(heading == S("第一部") || heading == S("一") || heading == S("二") || heading == S("三")) << heading;
  }
  ASSERT_EQ(p.gaiji.size(), 1u);
  EXPECT_EQ(p.sjis.substr(p.gaiji[0].offset, 2), "\xF0\x40");
  TrackPlanRequest request;
  request.atHeadings = true;
  const auto tracks = PlanTracks(p.sjis, p.headings, request);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_NE(TrackText(p, tracks[2], std::nullopt).find(u"\U00020B9F\u307B\u3093\u3076\u3093"), std::u16string::npos);
}

// The line a heading stands on, as the text now reads.
std::string LineOf(const std::string& sjis, const AozoraHeading& h) {
  const std::size_t lf = h.begin == 0 ? std::string::npos : sjis.rfind('\n', h.begin - 1);
  const std::size_t begin = lf == std::string::npos ? 0 : lf + 1;
  return sjis.substr(begin, sjis.find("\r\n", begin) - begin);
}

// A dictionary that moves the text leaves every heading on its own line, however the
// heading's bytes also stand elsewhere: earlier in the body, or as the second byte of one
// character and the first of the next.
TEST(Tracks, HeadingsStayOnTheirLinesWhateverTheDictionaryHolds) {
  const struct {
    const char* what;
    const char* text;  // UTF-8; each heading stands alone on its line
    std::vector<DictionaryEntry> dictionary;
    std::vector<const char*> lines;  // the heading lines after the dictionary
  } cases[] = {
      {"a one-kanji heading whose kanji the chapter before holds",
       "題名\r\n\r\n一［＃「一」は中見出し］\r\n一万三千の本文。\r\n三［＃「三」は中見出し］\r\n本文。\r\n",
       {{"東海林", "しょうじ"}},
       {"一", "三"}},
      {"a heading of one byte that ends one character and starts the next",
       "題名\r\n\r\n一［＃「一」は中見出し］\r\n人々の本文。\r\nX［＃「X」は中見出し］\r\n本文。\r\n",
       {{"東海林", "しょうじ"}},
       {"一", "X"}},
      {"a written form inside a heading, its reading earlier in the text",
       "題名\r\n\r\n一［＃「一」は中見出し］\r\nしょうじを開けた。\r\n東海林［＃「東海林」は中見出し］\r\n本文。\r\n",
       {{"東海林", "しょうじ"}},
       {"一", "しょうじ"}},
      {"a written form that begins before the heading on its line",
       "題名\r\n\r\n一［＃「一」は中見出し］\r\n本文。\r\n東海林［＃「林」は中見出し］\r\n本文。\r\n",
       {{"東海林", "しょうじ"}},
       {"一", "しょうじ"}},
      {"a written form that ends inside the heading",
       "題名\r\n\r\n一［＃「一」は中見出し］\r\n本文。\r\n海林の章［＃「林の章」は中見出し］\r\n本文。\r\n",
       {{"海林", "かいりん"}},
       {"一", "かいりんの章"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextPasses passes;
    passes.aozora = AozoraRuby::kReading;
    const DictionaryMatcher dictionary(c.dictionary);
    passes.dictionary = &dictionary;
    const PreparedText p = PrepareText(S(c.text), passes);
    EXPECT_EQ(p.headings.size(), c.lines.size());
    TrackPlanRequest request;
    request.atHeadings = true;
    const auto tracks = PlanTracks(p.sjis, p.headings, request);
    ExpectCover(p.sjis, tracks);
    EXPECT_EQ(tracks.size(), c.lines.size());
    if (p.headings.size() != c.lines.size() || tracks.size() != c.lines.size()) continue;
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(LineOf(p.sjis, p.headings[k]), S(c.lines[k])) << k;
      EXPECT_LE(p.headings[k].begin, p.headings[k].end) << k;
      if (k) {
        EXPECT_EQ(Piece(p.sjis, tracks[k]).rfind(S(c.lines[k]) + "\r\n", 0), 0u) << k;
      }
    }
  }
}

#ifdef RECITARA_AOZORA_DIR
// Every real work, cut at its headings and every 2,000 characters, with voice 2 on: the
// tracks together are the whole text, and only the markup at the cuts differs.
TEST(Tracks, RealWorksSpeakTheSameInTracksAsWhole) {
  const std::filesystem::path works = std::filesystem::path(RECITARA_AOZORA_DIR) / "works";
  if (!std::filesystem::exists(works)) GTEST_SKIP() << "no " << works;
  TextPasses passes;
  passes.aozora = AozoraRuby::kReading;
  for (const auto& entry : std::filesystem::directory_iterator(works)) {
    const std::string bytes = testfiles::ReadWholeFile(entry.path().string());
    const std::u16string whole = FinishText(bytes, std::nullopt, passes);
    const PreparedText p = PrepareText(bytes, passes);
    for (bool atHeadings : {false, true}) {
      TrackPlanRequest request;
      request.atHeadings = atHeadings;
      request.targetCharacters = 2000;
      const auto tracks = PlanTracks(p.sjis, p.headings, request);
      ExpectCover(p.sjis, tracks);
      std::u16string joined;
      for (const TrackRange& t : tracks) {
        EXPECT_GT(SpokenCharacters(Piece(p.sjis, t)), 0u) << entry.path() << " " << t.begin;
        joined += TrackText(p, t, std::nullopt);
      }
      EXPECT_EQ(joined, whole) << entry.path();
      const std::size_t spoken = SpokenCharacters(p.sjis);
      if (!atHeadings) {
        EXPECT_GE(tracks.size(), spoken / 3000) << entry.path();
      }
    }
  }
}

std::vector<std::size_t> Begins(const std::vector<TrackRange>& tracks) {
  std::vector<std::size_t> out;
  for (const TrackRange& t : tracks) out.push_back(t.begin);
  return out;
}

// Every real work cuts at the same places with a dictionary that replaces nothing in it
// as with none, and with one that does, at the same heading lines. 悟浄出世 has seven
// one-kanji chapters, 一 to 七, whose kanji stand all through its body.
TEST(Tracks, RealWorksKeepTheirHeadingsThroughTheDictionary) {
  const std::filesystem::path works = std::filesystem::path(RECITARA_AOZORA_DIR) / "works";
  if (!std::filesystem::exists(works)) GTEST_SKIP() << "no " << works;
  const DictionaryMatcher absent(std::vector<DictionaryEntry>{{"東海林", "しょうじ"}});
  const DictionaryMatcher present(std::vector<DictionaryEntry>{{"悟浄", "ごじょう"}, {"三千", "さんぜん"}, {"の", "ノ"}});
  bool gojo = false;
  for (const auto& entry : std::filesystem::directory_iterator(works)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = testfiles::ReadWholeFile(entry.path().string());
    TextPasses passes;
    passes.aozora = AozoraRuby::kReading;
    TrackPlanRequest request;
    request.atHeadings = true;
    const PreparedText plain = PrepareText(bytes, passes);
    const auto plainTracks = PlanTracks(plain.sjis, plain.headings, request);
    std::vector<std::string> plainLines;
    for (const AozoraHeading& h : plain.headings) plainLines.push_back(LineOf(plain.sjis, h));

    passes.dictionary = &absent;
    const PreparedText same = PrepareText(bytes, passes);
    ASSERT_EQ(same.sjis, plain.sjis);
    ASSERT_EQ(same.headings.size(), plain.headings.size());
    for (std::size_t k = 0; k < plain.headings.size(); ++k) {
      EXPECT_EQ(same.headings[k].begin, plain.headings[k].begin) << k;
      EXPECT_EQ(same.headings[k].end, plain.headings[k].end) << k;
    }
    EXPECT_EQ(Begins(PlanTracks(same.sjis, same.headings, request)), Begins(plainTracks));

    passes.dictionary = &present;
    const PreparedText moved = PrepareText(bytes, passes);
    ASSERT_EQ(moved.headings.size(), plain.headings.size());
    const auto movedTracks = PlanTracks(moved.sjis, moved.headings, request);
    EXPECT_EQ(movedTracks.size(), plainTracks.size());
    for (std::size_t k = 0; k < plain.headings.size(); ++k)
      EXPECT_EQ(LineOf(moved.sjis, moved.headings[k]), present.Apply(plainLines[k])) << k;

    if (entry.path().filename().string().find("gojo-shusse") == std::string::npos) continue;
    gojo = true;
    const char* const chapters[] = {"一", "二", "三", "四", "五", "六", "七"};
    ASSERT_EQ(same.headings.size(), 7u);
    const auto tracks = PlanTracks(same.sjis, same.headings, request);
    ASSERT_EQ(tracks.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k) {
      EXPECT_EQ(same.sjis.substr(same.headings[k].begin, same.headings[k].end - same.headings[k].begin), S(chapters[k]));
      // Each track after the first begins on its chapter's line: the indent, then the kanji.
      if (k) {
        const std::string piece = Piece(same.sjis, tracks[k]);
        const std::size_t spoken = piece.find_first_not_of(S("　") + " ");
        EXPECT_EQ(piece.substr(spoken, piece.find("\r\n") - spoken), S(chapters[k])) << k;
      }
    }
  }
  if (!gojo) GTEST_SKIP() << "悟浄出世 is not among the works";
}
#endif

}  // namespace

// ---- A book's sentences and the marks before them ----

namespace {

std::string SjisToUtf8(const std::string& sjis) { return Utf16ToUtf8(SjisToUtf16(sjis)); }
const std::string kMark = "\xF0\x40";

std::vector<std::string> SentencesOf(const std::string& utf8) {
  const std::string s = S(utf8.c_str());
  const std::vector<TrackRange> ranges = SentenceRanges(s, {0, s.size(), false});
  std::vector<std::string> out;
  for (const TrackRange& r : ranges) out.push_back(SjisToUtf8(Piece(s, r)));
  return out;
}

}  // namespace

TEST(BookSentences, EndAtSentenceMarksAndLineEndsWithWhatFollowsThem) {
  struct Case {
    const char* text;
    std::vector<std::string> sentences;
  } cases[] = {
      {"一つ。二つ！三つ？", {"一つ。", "二つ！", "三つ？"}},
      // The closing brackets and the white space after a sentence go with it.
      {"「はい。」と言った。\r\n\r\n　次の段落。", {"「はい。」", "と言った。\r\n\r\n　", "次の段落。"}},
      // A line without a mark (a heading, verse) is a sentence by itself.
      {"第一章　旅\r\n本文です。", {"第一章　旅\r\n", "本文です。"}},
      // What comes before the first spoken character goes with the first, a silent tail with the last.
      {"\r\n\r\n　始め。終わり。\r\n」\r\n", {"\r\n\r\n　始め。", "終わり。\r\n」\r\n"}},
      // Marks with nothing spoken before them cut nothing.
      {"。。あ。", {"。。あ。"}},
      {"", {""}},
      {"\r\n　\r\n", {"\r\n　\r\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SentencesOf(c.text), c.sentences) << c.text;
}

TEST(BookSentences, CoverTheTrackAndKnowWhereABracketIsOpen) {
  const std::string s = S("前。「一つ目。二つ目。」後。");
  // A track that begins after 前。, as the plan would give it.
  const TrackRange track{S("前。").size(), s.size(), false};
  const std::vector<TrackRange> r = SentenceRanges(s, track);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r.front().begin, track.begin);
  EXPECT_EQ(r.back().end, track.end);
  EXPECT_EQ(SjisToUtf8(Piece(s, r[0])), "「一つ目。");
  EXPECT_FALSE(r[0].insideQuote);
  EXPECT_TRUE(r[1].insideQuote);
  EXPECT_FALSE(r[2].insideQuote);
  for (std::size_t k = 1; k < r.size(); ++k) EXPECT_EQ(r[k].begin, r[k - 1].end);
}

TEST(BookSentences, MarkedTextPutsAMarkBeforeEachSentenceOutsideTheSecondVoice) {
  PreparedText p;
  p.sjis = S("A&B<C>。「一つ目。二つ目。」\r\n");
  const std::vector<TrackRange> r = SentenceRanges(p.sjis, {0, p.sjis.size(), false});
  ASSERT_EQ(r.size(), 3u);
  // Without voice 2 the text is still XML: escaped, and marked.
  EXPECT_EQ(Utf16ToUtf8(MarkedTrackText(p, r, std::nullopt)),
            "<bookmark mark=\"0\"/>A&amp;B&lt;C&gt;。<bookmark mark=\"1\"/>「一つ目。<bookmark mark=\"2\"/>二つ目。」\r\n");
  const Voice2Settings v2{"Voice Two", 20, 0, 10};
  const std::string open = SjisToUtf8(OpeningTags(v2)), close(kClosingTags);
  // Each sentence is its own group, with its mark inside where its sound begins: the second
  // reopens what the first left open.
  EXPECT_EQ(Utf16ToUtf8(MarkedTrackText(p, r, v2)), "<bookmark mark=\"0\"/>A&amp;B&lt;C&gt;。" + open +
                                                        "<bookmark mark=\"1\"/>一つ目。" + close + open +
                                                        "<bookmark mark=\"2\"/>二つ目。" + close + "\r\n");
}

TEST(BookSentences, MarkedTextKeepsEachGaijiWithItsSentence) {
  PreparedText p;
  p.sjis = S("一") + kMark + S("。二") + kMark + S("。");
  p.gaiji = {{S("一").size(), U'\U00020B9F', 0}, {S("一").size() + 2 + S("。二").size(), U'\u9DD7', 0}};
  const std::vector<TrackRange> r = SentenceRanges(p.sjis, {0, p.sjis.size(), false});
  ASSERT_EQ(r.size(), 2u);
  // Only the second sentence: its mark takes the second character.
  EXPECT_EQ(MarkedTrackText(p, {r[1]}, std::nullopt), u"<bookmark mark=\"0\"/>二\u9DD7。");
  EXPECT_EQ(MarkedTrackText(p, r, std::nullopt), u"<bookmark mark=\"0\"/>一\U00020B9F。<bookmark mark=\"1\"/>二\u9DD7。");
}
