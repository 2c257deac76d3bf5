#include "lists/book_playback.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace recitara;
using Names = std::vector<std::string>;

TEST(BookPlayback, SmilFileNames) {
  EXPECT_EQ(SmilFileName(1), "s0001.smil");
  EXPECT_EQ(SmilFileName(12), "s0012.smil");
  EXPECT_EQ(SmilFileName(9999), "s9999.smil");
  EXPECT_EQ(SmilFileName(10000), "s10000.smil");
}

TEST(BookPlayback, OnlyPlainNamesOfTheBooksOwnFolder) {
  const char* plain[] = {"a001.wav", "a001.mp3", "A001.WAV", "track_01-b.wav", "a", "a.b.c", "con1.wav",
                         "comx.wav", "lpt.wav", "nul_a.wav"};
  for (const char* name : plain) EXPECT_TRUE(IsPlainBookFileName(name)) << name;
  const std::string refused[] = {
      "",
      "..",
      ".",
      "..\\a001.wav",
      "../a001.wav",
      "sub\\a001.wav",
      "sub/a001.wav",
      "\\a001.wav",
      "/a001.wav",
      "c:\\data\\a001.wav",
      "c:a001.wav",                  // a drive's current folder
      "\\\\host\\share\\a001.wav",   // another machine
      "file:///c:/a001.wav",
      ".hidden.wav",
      "a001.wav.",                   // Windows drops the dot: another name than it says
      "a001.wav ",
      " a001.wav",
      "a\"001.wav",                  // would end the MCI command string
      "a001.wav\" alias x",
      "a&amp;b.wav",                 // entities are not read: no name is made of them
      "a%2e%2e.wav",
      "a001.wav#t=3",
      "con", "CON.wav", "nul.mp3", "aux", "prn.wav", "com1.wav", "LPT9.mp3",
      "\x95\x5C.wav",                // 表: its trail byte is "\"
      std::string("a\0b.wav", 7),
      std::string(256, 'a'),
  };
  for (const std::string& name : refused) EXPECT_FALSE(IsPlainBookFileName(name)) << name;
  EXPECT_TRUE(IsPlainBookFileName(std::string(255, 'a')));
}

// SMIL text of the kind the book writer makes, around the given audio elements.
std::string Smil(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<!DOCTYPE smil PUBLIC \"-//W3C//DTD SMIL 1.0//EN\" \"http://www.w3.org/TR/REC-smil/SMIL10.dtd\">\n"
         "<smil>\n<head>\n<meta name=\"dc:format\" content=\"Daisy 2.02\"/>\n</head>\n<body>\n<seq dur=\"3.000s\">\n" +
         body + "</seq>\n</body>\n</smil>\n";
}
std::string Par(const std::string& audio) {
  return "<par endsync=\"last\" id=\"p1\">\n<text src=\"ncc.html#h1\" id=\"t1\"/>\n" + audio + "\n</par>\n";
}
std::string Audio(const std::string& src) {
  return "<audio src=\"" + src + "\" clip-begin=\"npt=0.000s\" clip-end=\"npt=1.500s\" id=\"a1\"/>";
}

TEST(BookPlayback, TheSourcesOfTheAudioElementsInOrder) {
  struct Case {
    const char* label;
    std::string smil;
    std::optional<Names> sources;
  };
  const Case cases[] = {
      {"the writer's form", Smil(Par(Audio("a001.wav")) + Par(Audio("a001.wav")) + Par(Audio("a002.wav"))),
       Names{"a001.wav", "a001.wav", "a002.wav"}},
      {"no audio", Smil(Par("")), Names{}},
      {"empty", "", Names{}},
      {"single quotes, spaces and other attributes first",
       "<audio id='x' clip-begin = \"npt=0s\"   src = 'a.wav' />", Names{"a.wav"}},
      {"unquoted", "<audio src=a.wav>", Names{"a.wav"}},
      {"element names in another case", "<AUDIO SRC=\"a.wav\"/><Audio Src='b.wav'></Audio>", Names{"a.wav", "b.wav"}},
      {"a \">\" inside a quoted value", "<text src=\"x>y\"/><audio alt='>' src=\"a.wav\"/>", Names{"a.wav"}},
      {"a commented-out audio", "<!-- <audio src=\"old.wav\"/> --><audio src=\"a.wav\"/>", Names{"a.wav"}},
      {"a CDATA section", "<![CDATA[ <audio src=\"old.wav\"/> ]]><audio src=\"a.wav\"/>", Names{"a.wav"}},
      {"elements that only begin like audio", "<audiox src=\"x.wav\"/><audio-clip src=\"y.wav\"/>", Names{}},
      {"an end tag", "</audio><audio src=\"a.wav\"/>", Names{"a.wav"}},
      {"the src left empty", "<audio src=\"\"/>", Names{""}},
      {"a tag left open", "<seq><audio src=\"a.wav\"", std::nullopt},
      {"a value left open", "<audio src=\"a.wav/>\n</seq>", std::nullopt},
      {"a comment left open", "<!-- <audio src=\"a.wav\"/>", std::nullopt},
      {"an audio without src", "<audio clip-begin=\"npt=0s\"/>", std::nullopt},
      {"an attribute without a value", "<audio src/>", std::nullopt},
      {"a lone \"<\" at the end", "<audio src=\"a.wav\"/><", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SmilAudioSources(c.smil), c.sources);
  }
}

// A book of SMIL files: texts by place, 1 first.
Names OrderOf(const std::vector<std::string>& smilFiles) {
  return BookAudioOrder([&](std::size_t place) -> std::optional<std::string> {
    if (place < 1 || place > smilFiles.size()) return std::nullopt;
    return smilFiles[place - 1];
  });
}

TEST(BookPlayback, EachAudioFileOnceInTheOrderTheSmilFilesFirstNameIt) {
  struct Case {
    const char* label;
    std::vector<std::string> smil;
    Names order;
  };
  const std::string one = Smil(Par(Audio("a001.wav")) + Par(Audio("a001.wav")));
  const Case cases[] = {
      {"one file", {one}, {"a001.wav"}},
      {"files across SMIL files, each once",
       {one, Smil(Par(Audio("a001.wav")) + Par(Audio("a002.wav"))), Smil(Par(Audio("a003.mp3")) + Par(Audio("a002.wav")))},
       {"a001.wav", "a002.wav", "a003.mp3"}},
      {"a file named again in another case", {one, Smil(Par(Audio("A001.WAV")) + Par(Audio("a002.wav")))},
       {"a001.wav", "a002.wav"}},
      {"the order of first naming, not of the names",
       {Smil(Par(Audio("a003.wav")) + Par(Audio("a001.wav"))), Smil(Par(Audio("a002.wav")))},
       {"a003.wav", "a001.wav", "a002.wav"}},
      {"a SMIL file without audio is passed over", {one, Smil(""), Smil(Par(Audio("a002.wav")))},
       {"a001.wav", "a002.wav"}},
      {"no SMIL file", {}, {}},
      {"the first SMIL file malformed", {"<audio src=\"a001.wav\"", one}, {}},
      {"the first SMIL file without audio", {Smil(""), one}, {}},
      {"the first audio leaves the folder", {Smil(Par(Audio("..\\a001.wav")) + Par(Audio("a001.wav")))}, {}},
      {"the first audio on a drive", {Smil(Par(Audio("c:\\windows\\media\\chord.wav")))}, {}},
      {"the first audio absolute", {Smil(Par(Audio("/a001.wav")))}, {}},
      {"the first audio in a subfolder", {Smil(Par(Audio("sub/a001.wav")))}, {}},
      {"a later SMIL file malformed ends the book there",
       {one, "<audio src='a002.wav'", Smil(Par(Audio("a003.wav")))}, {"a001.wav"}},
      {"a later name that leaves the folder ends the book where it stands",
       {Smil(Par(Audio("a001.wav")) + Par(Audio("a002.wav")) + Par(Audio("..\\x.wav")) + Par(Audio("a003.wav")))},
       {"a001.wav", "a002.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(OrderOf(c.smil), c.order);
  }
}

TEST(BookPlayback, TheSmilFilesAreReadInPlaceOrderUntilOneIsMissing) {
  std::vector<std::size_t> asked;
  const Names order = BookAudioOrder([&](std::size_t place) -> std::optional<std::string> {
    asked.push_back(place);
    if (place > 3) return std::nullopt;
    return Smil(Par(Audio("a00" + std::to_string(place) + ".wav")));
  });
  EXPECT_EQ(order, (Names{"a001.wav", "a002.wav", "a003.wav"}));
  EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2, 3, 4}));
}

}  // namespace
