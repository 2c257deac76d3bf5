// The ask-make-room-ask-again loop against calls of each kind the platform has: those that
// answer the room they need, those that only say how much they copied, those whose first
// answer is short, and those that fail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sized_text.h"

namespace {

enum class Kind {
  Needed,       // too small: answers the length it needs (GetCurrentDirectory, MultiByteToWideChar)
  Copied,       // copies what fits with a terminator and answers that (GetWindowText, GetModuleFileName)
  ShortAnswer,  // the first answer is shorter than the text (a control that counts characters)
};

// A call of `kind` that holds `text`; it records every room it was given and checks that it
// never writes past it.
struct FakeCall {
  Kind kind;
  std::string text;
  std::vector<std::size_t> rooms;
  bool failOnFirst = false;

  std::optional<std::size_t> operator()(char* buffer, std::size_t room) {
    rooms.push_back(room);
    if (failOnFirst && rooms.size() == 1) return std::nullopt;
    if (room > 0 && buffer == nullptr) ADD_FAILURE() << "room without a buffer";
    if (room == 0 && buffer != nullptr) ADD_FAILURE() << "a buffer without room";
    switch (kind) {
      case Kind::Needed:
        if (text.size() >= room) return text.size();
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return text.size();
      case Kind::Copied:
      case Kind::ShortAnswer: {
        if (kind == Kind::ShortAnswer && rooms.size() == 1) return text.size() / 2;
        if (room == 0) return sized::CopiedOrCut(0, room);
        const std::size_t copied = text.size() < room - 1 ? text.size() : room - 1;
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
        return sized::CopiedOrCut(copied, room);
      }
    }
    return std::nullopt;
  }
};

struct Case {
  const char* name;
  Kind kind;
  std::string text;
  std::size_t firstRoom;
};

TEST(ReadSized, EveryKindOfCallYieldsTheWholeText) {
  const std::string longText(1000, 'x');
  const Case cases[] = {
      {"needed, asked with no room", Kind::Needed, "C:\\ProgramData\\Harrowfen", 0},
      {"needed, first room too small", Kind::Needed, longText, 16},
      {"needed, first room just right", Kind::Needed, "abc", 4},
      {"needed, empty text", Kind::Needed, "", 0},
      {"copied, first room too small", Kind::Copied, longText, 8},
      {"copied, text fills the room but the terminator", Kind::Copied, "abcdefg", 8},
      {"copied, text well inside the room", Kind::Copied, "ab", 8},
      {"copied, empty text", Kind::Copied, "", 8},
      {"copied, no first room", Kind::Copied, "abc", 0},
      {"first answer short", Kind::ShortAnswer, "\x82\xa0\x82\xa2\x82\xa4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCall call{c.kind, c.text, {}};
    const auto read = sized::ReadSized<char>(std::ref(call), c.firstRoom);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.text);
    ASSERT_FALSE(call.rooms.empty());
    EXPECT_LE(call.rooms.size(), 12u) << "the room grows fast enough";
  }
}

TEST(ReadSized, ACallThatAnswersTheRoomItNeedsIsAskedTwiceWithExactlyThatRoom) {
  FakeCall call{Kind::Needed, "abcde", {}};
  EXPECT_EQ(sized::ReadSized<char>(std::ref(call)), "abcde");
  EXPECT_EQ(call.rooms, (std::vector<std::size_t>{0, 6}));
}

TEST(ReadSized, AFailedCallYieldsNothing) {
  FakeCall call{Kind::Needed, "abc", {}, true};
  EXPECT_EQ(sized::ReadSized<char>(std::ref(call)), std::nullopt);
  EXPECT_EQ(call.rooms.size(), 1u) << "a failure is not asked again";
}

TEST(ReadSized, ATextLargerThanTheLimitYieldsNothing) {
  FakeCall needed{Kind::Needed, std::string(100, 'y'), {}};
  EXPECT_EQ(sized::ReadSized<char>(std::ref(needed), 0, 64), std::nullopt);
  FakeCall copied{Kind::Copied, std::string(100, 'y'), {}};
  EXPECT_EQ(sized::ReadSized<char>(std::ref(copied), 8, 64), std::nullopt);
  for (std::size_t room : copied.rooms) EXPECT_LE(room, 64u);
  // Copied into the largest room with the terminator and one element to spare: not cut.
  FakeCall fits{Kind::Copied, std::string(62, 'y'), {}};
  EXPECT_EQ(sized::ReadSized<char>(std::ref(fits), 8, 64), std::string(62, 'y'));
  FakeCall neededFits{Kind::Needed, std::string(63, 'y'), {}};
  EXPECT_EQ(sized::ReadSized<char>(std::ref(neededFits), 0, 64), std::string(63, 'y'));
}

TEST(ReadSized, WideTexts) {
  const auto read = sized::ReadSized<wchar_t>([](wchar_t* buffer, std::size_t room) -> std::optional<std::size_t> {
    const std::wstring text = L"\u3042\u3044";
    if (text.size() >= room) return text.size();
    text.copy(buffer, text.size());
    return text.size();
  });
  EXPECT_EQ(read, std::wstring(L"\u3042\u3044"));
}

}  // namespace
