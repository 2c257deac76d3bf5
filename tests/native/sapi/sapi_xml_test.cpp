#include "sapi_xml.h"

#include <gtest/gtest.h>

#include <climits>

#include "text_pieces.h"

namespace {

using sapi::MarkupState;
using sapi::ParseMarkup;

MarkupState State(int volume, int rate, int pitch, std::u16string voice = u"") {
  MarkupState s;
  s.volume = volume;
  s.rate = rate;
  s.pitch = pitch;
  s.voice_required = std::move(voice);
  return s;
}

TEST(SapiMarkup, ProgramVoiceTwoGroupSwitchesAndRestores) {
  auto r = ParseMarkup(
      u"地の文<voice required=\"Name=Recitara Tone 2\"><volume level=\"50\"><rate absspeed=\"3\">"
      u"<pitch absmiddle=\"-2\">はい</pitch></rate></volume></voice>と言った",
      {});
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(r.segments[0].text, u"地の文");
  EXPECT_EQ(r.segments[0].state, MarkupState{});
  EXPECT_EQ(r.segments[1].text, u"はい");
  EXPECT_EQ(r.segments[1].state, State(50, 3, -2, u"Name=Recitara Tone 2"));
  EXPECT_EQ(r.segments[2].text, u"と言った");
  EXPECT_EQ(r.segments[2].state, MarkupState{});
  EXPECT_EQ(r.outer_state, MarkupState{});
}

TEST(SapiMarkup, NestedContainersRestoreTheirParentsState) {
  auto r = ParseMarkup(u"<volume level=\"50\">a<volume level=\"80\">b</volume>c</volume>d", {});
  ASSERT_EQ(r.segments.size(), 4u);
  EXPECT_EQ(r.segments[0].state.volume, 50);
  EXPECT_EQ(r.segments[1].state.volume, 80);
  EXPECT_EQ(r.segments[2].state.volume, 50);
  EXPECT_EQ(r.segments[3].state.volume, 100);
}

TEST(SapiMarkup, EmptyElementsPersistAtTheOuterLevelOnly) {
  // The settings sequence speaks an empty pitch element and expects it to hold afterwards.
  auto r = ParseMarkup(u"<pitch middle=\"5\"/>", {});
  EXPECT_TRUE(r.segments.empty());
  EXPECT_EQ(r.outer_state.pitch, 5);

  // A second empty relative element replaces, not adds to, the first one: pitch 0 is back
  // to the voice's own pitch.
  auto again = ParseMarkup(u"<pitch middle=\"0\"/>", r.outer_state);
  EXPECT_EQ(again.outer_state.pitch, 0);

  // Inside a container an empty element lasts until the container ends.
  auto inner = ParseMarkup(u"<rate absspeed=\"2\"><volume level=\"30\"/>x</rate>y", {});
  ASSERT_EQ(inner.segments.size(), 2u);
  EXPECT_EQ(inner.segments[0].state, State(30, 2, 0));
  EXPECT_EQ(inner.segments[1].state, State(100, 0, 0));
  EXPECT_EQ(inner.outer_state, MarkupState{});
}

TEST(SapiMarkup, RelativeAttributesCountFromTheEnclosingState) {
  auto r = ParseMarkup(u"<pitch absmiddle=\"3\"><pitch middle=\"2\">a</pitch></pitch>"
                       u"<rate speed=\"4\">b<rate speed=\"-9\">c</rate></rate>",
                       {});
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(r.segments[0].state.pitch, 5);
  EXPECT_EQ(r.segments[1].state.rate, 4);
  EXPECT_EQ(r.segments[2].state.rate, -5);
}

TEST(SapiMarkup, ValuesAreClampedToTheirRanges) {
  struct Case { std::u16string markup; MarkupState expected; };
  const Case cases[] = {
      {u"<volume level=\"-5\">x</volume>", State(0, 0, 0)},
      {u"<volume level=\"250\">x</volume>", State(100, 0, 0)},
      {u"<rate absspeed=\"-11\">x</rate>", State(100, -10, 0)},
      {u"<pitch absmiddle=\"99\">x</pitch>", State(100, 0, 10)},
      {u"<pitch absmiddle=\"abc\">x</pitch>", State(100, 0, 0)},
  };
  for (const auto& c : cases) {
    auto r = ParseMarkup(c.markup, {});
    ASSERT_EQ(r.segments.size(), 1u);
    EXPECT_EQ(r.segments[0].state, c.expected);
  }
}

TEST(SapiMarkup, EntitiesAndStrayCharactersAreText) {
  struct Case { std::u16string markup; std::u16string spoken; };
  const Case cases[] = {
      {u"a&lt;b&gt;c&amp;d&quot;e&apos;f", u"a<b>c&d\"e'f"},
      {u"&#12354;&#x3044;", u"あい"},
      {u"&#x1F600;", u"\U0001F600"},
      {u"1 < 2 & 3 > 2", u"1 < 2 & 3 > 2"},      // not markup at all
      {u"&unknown; &#xZZ; &#0;", u"&unknown; &#xZZ; &#0;"},
      {u"<3 hearts", u"<3 hearts"},
      {u"a <b c> d", u"a <b c> d"},               // an attribute without a value
      {u"x<!-- note -->y<?pi z?>", u"xy"},
      {u"<unknown foo=\"1\">in</unknown>side", u"inside"},
      {u"trailing <volume level=\"5\"", u"trailing <volume level=\"5\""},
  };
  for (const auto& c : cases) {
    auto r = ParseMarkup(c.markup, {});
    std::u16string all;
    for (const auto& s : r.segments) all += s.text;
    EXPECT_EQ(all, c.spoken);
  }
}

TEST(SapiMarkup, AttributeValuesAreDecodedAndCaseDoesNotMatter) {
  auto r = ParseMarkup(u"<VOICE Required='Name=A&amp;B'><Volume LEVEL = \"40\">x</Volume></Voice>", {});
  ASSERT_EQ(r.segments.size(), 1u);
  EXPECT_EQ(r.segments[0].state, State(40, 0, 0, u"Name=A&B"));
}

TEST(SapiMarkup, UnmatchedAndUnclosedElements) {
  // A closing tag that matches nothing is dropped; one that skips inner elements closes them.
  auto r = ParseMarkup(u"a</volume><volume level=\"10\"><rate absspeed=\"5\">b</volume>c", {});
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(r.segments[0].state, MarkupState{});
  EXPECT_EQ(r.segments[1].state, State(10, 5, 0));
  EXPECT_EQ(r.segments[2].state, MarkupState{});
  // A group left open at the end does not leak into the persisted state.
  auto open = ParseMarkup(u"<pitch middle=\"3\"/><volume level=\"10\">x", {});
  EXPECT_EQ(open.outer_state, State(100, 0, 3));
}

TEST(SapiMarkup, SilenceBecomesAPauseSegment) {
  auto r = ParseMarkup(u"a<silence msec=\"250\"/>b", {});
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(r.segments[1].silence_ms, 250);
  EXPECT_TRUE(r.segments[1].text.empty());
}

TEST(SapiMarkup, PlainTextIsOneSegmentInTheGivenState) {
  auto r = sapi::PlainText(u"<pitch middle=\"5\"/>", State(100, 0, 4));
  ASSERT_EQ(r.segments.size(), 1u);
  EXPECT_EQ(r.segments[0].text, u"<pitch middle=\"5\"/>");
  EXPECT_EQ(r.segments[0].state.pitch, 4);
  EXPECT_TRUE(sapi::PlainText(u"", {}).segments.empty());
}

TEST(SapiMarkup, Requirements) {
  auto req = sapi::ParseRequirements(u" Name = Microsoft Haruka Desktop ;Gender=Female;;bad");
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[0].first, u"Name");
  EXPECT_EQ(req[0].second, u"Microsoft Haruka Desktop");
  EXPECT_EQ(req[1].second, u"Female");
}

// ---- bookmarks ----

using sapi::Mark;

TEST(SapiMarkup, BookmarksAreKeptWhereTheyStandWithoutCuttingTheText) {
  // The tone voices put a gap after every segment: a mark between two sentences of one voice
  // must not make a segment (and a gap) of its own.
  auto r = ParseMarkup(u"<bookmark mark=\"0\"/>一文。<bookmark mark=\"1\"/>二文。<bookmark mark=\"x\"/>", {});
  ASSERT_EQ(r.segments.size(), 2u);
  EXPECT_EQ(r.segments[0].text, u"一文。二文。");
  EXPECT_EQ(r.segments[0].marks, (std::vector<Mark>{{0, u"0"}, {3, u"1"}}));
  // The last mark comes after everything heard: a segment with no text and no silence.
  EXPECT_TRUE(r.segments[1].text.empty());
  EXPECT_EQ(r.segments[1].silence_ms, 0);
  EXPECT_EQ(r.segments[1].marks, (std::vector<Mark>{{0, u"x"}}));
}

TEST(SapiMarkup, AMarkThatOnlyWhiteSpaceFollowsGoesWithTheNextSegment) {
  // Each row: the markup, then the segments' texts with their marks.
  struct Row {
    std::u16string markup;
    std::vector<std::pair<std::u16string, std::vector<Mark>>> segments;
  };
  const Row rows[] = {
      // After the segment's last sound: the next segment's start, behind the gap.
      {u"あ。\r\n<bookmark mark=\"1\"/><volume level=\"50\">い</volume>",
       {{u"あ。\r\n", {}}, {u"い", {{0, u"1"}}}}},
      {u"あ<bookmark mark=\"1\"/><voice required=\"Name=B\">い</voice>", {{u"あ", {}}, {u"い", {{0, u"1"}}}}},
      // Inside the element, before its text.
      {u"あ<volume level=\"50\"><bookmark mark=\"1\"/> い</volume>", {{u"あ", {}}, {u" い", {{0, u"1"}}}}},
      // White space before the next sound in the same segment stays before it.
      {u"あ <bookmark mark=\"1\"/> い", {{u"あ  い", {{2, u"1"}}}}},
      // Before a pause: with the pause, ahead of its silence.
      {u"あ<bookmark mark=\"1\"/><silence msec=\"300\"/>い", {{u"あ", {}}, {u"", {{0, u"1"}}}, {u"い", {}}}},
      // After a pause: before the text after it.
      {u"あ<silence msec=\"300\"/><bookmark mark=\"1\"/>い", {{u"あ", {}}, {u"", {}}, {u"い", {{0, u"1"}}}}},
      // Two marks in a row, then a mark inside a surrogate pair's segment.
      {u"<bookmark mark=\"1\"/><bookmark mark=\"2\"/>\U0001F600<bookmark mark=\"3\"/>b",
       {{u"\U0001F600b", {{0, u"1"}, {0, u"2"}, {2, u"3"}}}}},
      // Only marks: one segment that holds them, and nothing to hear.
      {u"<bookmark mark=\"1\"/>  ", {{u"  ", {}}, {u"", {{0, u"1"}}}}},
  };
  for (const auto& row : rows) {
    auto r = ParseMarkup(row.markup, {});
    ASSERT_EQ(r.segments.size(), row.segments.size()) << sapi::ToUtf8(row.markup);
    for (size_t i = 0; i < row.segments.size(); ++i) {
      EXPECT_EQ(r.segments[i].text, row.segments[i].first) << sapi::ToUtf8(row.markup) << " #" << i;
      EXPECT_EQ(r.segments[i].marks, row.segments[i].second) << sapi::ToUtf8(row.markup) << " #" << i;
    }
  }
}

TEST(SapiMarkup, BookmarkNamesAreDecodedAndOtherwiseTheElementIsNothing) {
  auto r = ParseMarkup(u"a<BookMark Mark='&lt;7&gt;'/>b<bookmark/>c<bookmark mark=\"\"/>d", {});
  ASSERT_EQ(r.segments.size(), 1u);
  EXPECT_EQ(r.segments[0].text, u"abcd");
  // A bookmark without a mark attribute reports nothing; an empty mark is still a mark.
  EXPECT_EQ(r.segments[0].marks, (std::vector<Mark>{{1, u"<7>"}, {3, u""}}));
  // Plain text knows no marks.
  auto plain = sapi::PlainText(u"<bookmark mark=\"1\"/>a", {});
  ASSERT_EQ(plain.segments.size(), 1u);
  EXPECT_TRUE(plain.segments[0].marks.empty());
}

TEST(SapiMarkup, BookmarkValueReadsTheLeadingNumberAsCDoes) {
  struct Row { std::u16string name; long value; };
  const Row rows[] = {{u"0", 0},        {u"42", 42},      {u"007", 7},       {u"12abc", 12},
                      {u"abc", 0},      {u"", 0},         {u" \t 5", 5},     {u"-3", -3},
                      {u"+8", 8},       {u"- 3", 0},      {u"2147483647", 2147483647L},
                      {u"99999999999999999999999", LONG_MAX}, {u"-99999999999999999999999", LONG_MIN}};
  for (const auto& row : rows) EXPECT_EQ(sapi::BookmarkValue(row.name), row.value) << sapi::ToUtf8(row.name);
}

}  // namespace
