#include "feedback/help_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using recitara::HelpAction;
using recitara::ReadVersionNumber;
using recitara::ReplyToVersionAnswer;
using recitara::UpdateReply;
using recitara::VersionAnswer;

// The version file as it arrives: only its first four bytes are ever handed over.
VersionAnswer ReadFirstFour(const std::string& body) {
  return ReadVersionNumber(body.data(), std::min(body.size(), recitara::kVersionFileReadLimit));
}

struct VersionCase {
  const char* body;
  int number;
  bool hasDigits;
};

TEST(ReadVersionNumber, ReadsTheLeadingDecimalNumberOfTheFirstFourBytes) {
  const VersionCase cases[] = {
      {"339", 339, true},
      {"338", 338, true},
      {"339\r\n", 339, true},   // a line break after the number
      {"339\n", 339, true},
      {"12345", 1234, true},    // five digits: the first four count
      {"0338", 338, true},
      {" 339", 339, true},      // leading blanks and a sign are allowed
      {"\t\r\n7", 7, true},
      {"+339", 339, true},
      {"-12", -12, true},
      {"3a9", 3, true},         // the number ends at the first non-digit
      {"  339", 33, true},      // blanks use up the four bytes
      {"", 0, false},
      {"<htm", 0, false},       // an error page
      {"-", 0, false},
      {"+-3", 0, false},
      {"    ", 0, false},
  };
  for (const VersionCase& c : cases) {
    VersionAnswer answer = ReadFirstFour(c.body);
    EXPECT_EQ(answer.number, c.number) << '"' << c.body << '"';
    EXPECT_EQ(answer.hasDigits, c.hasDigits) << '"' << c.body << '"';
  }
}

TEST(ReadVersionNumber, StopsAtTheGivenSizeAndSurvivesLongDigitRuns) {
  const char bytes[] = {'3', '3', '9', '9'};
  EXPECT_EQ(ReadVersionNumber(bytes, 2).number, 33);  // not zero-ended: the size is the limit
  EXPECT_FALSE(ReadVersionNumber(bytes, 0).hasDigits);
  const std::string huge(40, '9');
  EXPECT_EQ(ReadVersionNumber(huge.data(), huge.size()).number, 2147483647);
  const std::string hugeNegative = "-" + huge;
  EXPECT_EQ(ReadVersionNumber(hugeNegative.data(), hugeNegative.size()).number, -2147483647);
}

TEST(ReplyToVersionAnswer, OffersTheProductPageOnlyForANewerVersionAndReportsUpToDateOnlyWhenAsked) {
  struct Case {
    std::optional<VersionAnswer> answer;
    int manual;
    UpdateReply reply;
  };
  const Case cases[] = {
      {VersionAnswer{339, true}, 1, UpdateReply::OfferProductPage},
      {VersionAnswer{339, true}, 0, UpdateReply::OfferProductPage},  // the same at start-up
      {VersionAnswer{1234, true}, 0, UpdateReply::OfferProductPage},
      {VersionAnswer{338, true}, 1, UpdateReply::ReportUpToDate},
      {VersionAnswer{338, true}, 0, UpdateReply::Nothing},
      {VersionAnswer{337, true}, 1, UpdateReply::ReportUpToDate},
      {VersionAnswer{0, true}, 1, UpdateReply::ReportUpToDate},       // "0" is a number, if an odd one
      {VersionAnswer{-5, true}, 1, UpdateReply::ReportUpToDate},
      {VersionAnswer{0, false}, 1, UpdateReply::ReportNotChecked},    // no number: not "up to date"
      {VersionAnswer{0, false}, 0, UpdateReply::Nothing},
      {std::nullopt, 1, UpdateReply::ReportNotChecked},  // no version file came back
      {std::nullopt, 0, UpdateReply::Nothing},           // at start-up: quiet as ever
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplyToVersionAnswer(c.answer, c.manual), c.reply)
        << (c.answer ? std::to_string(c.answer->number) : "(nothing fetched)")
        << (c.answer && !c.answer->hasDigits ? " (no digits)" : "") << " manual=" << c.manual;
  }
}

TEST(ShellOpenFailureOf, TellsTheReasonFromTheShellsAnswer) {
  using recitara::ShellOpenFailure;
  struct Case {
    std::intptr_t answer;
    ShellOpenFailure failure;
  };
  const Case cases[] = {
      {33, ShellOpenFailure::None},      {42, ShellOpenFailure::None},
      {31, ShellOpenFailure::NoProgram}, {27, ShellOpenFailure::NoProgram},  // no or a broken association
      {2, ShellOpenFailure::NotFound},   {3, ShellOpenFailure::NotFound},
      {0, ShellOpenFailure::Other},      {5, ShellOpenFailure::Other},       // out of memory; access denied
      {32, ShellOpenFailure::Other},     {26, ShellOpenFailure::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(recitara::ShellOpenFailureOf(c.answer), c.failure) << c.answer;
}

TEST(VersionLabel, WritesHundredsAsMajorAndTwoMinorDigits) {
  EXPECT_EQ(recitara::VersionLabel(recitara::kProgramVersion), "Ver3.38");
  EXPECT_EQ(recitara::VersionLabel(305), "Ver3.05");
  EXPECT_EQ(recitara::VersionLabel(1000), "Ver10.00");
}

TEST(SiteAddress, JoinsRootAndPathWithExactlyOneSlash) {
  EXPECT_EQ(recitara::SiteAddress("https://www.example.jp", "/rcta/"), "https://www.example.jp/rcta/");
  EXPECT_EQ(recitara::SiteAddress("https://www.example.jp/", "/"), "https://www.example.jp/");
  EXPECT_EQ(recitara::SiteAddress("http://127.0.0.1:8080//", "/appversion/Recitara.ver"),
            "http://127.0.0.1:8080/appversion/Recitara.ver");
  EXPECT_EQ(recitara::SiteAddress("http://h", "inquiry/"), "http://h/inquiry/");
}

TEST(HelpCommandFor, MapsTheHelpMenuAndNothingElse) {
  struct Case {
    int id;
    HelpAction action;
    const char* target;
  };
  const Case cases[] = {
      {561, HelpAction::OpenHelpFile, "manual.txt"},
      {562, HelpAction::OpenHelpFile, "command.txt"},
      {563, HelpAction::OpenPage, "/rcta/history.html"},
      {564, HelpAction::CheckForUpdate, "/appversion/Recitara.ver"},
      {565, HelpAction::ShowVersion, nullptr},
      {566, HelpAction::OpenPage, "/rcta/"},
      {567, HelpAction::OpenPage, "/"},
      {568, HelpAction::OpenPage, "/inquiry/"},
      {560, HelpAction::None, nullptr},
      {569, HelpAction::None, nullptr},
      {571, HelpAction::None, nullptr},
  };
  for (const Case& c : cases) {
    recitara::HelpCommandSpec command = recitara::HelpCommandFor(c.id);
    EXPECT_EQ(command.action, c.action) << c.id;
    if (c.target) {
      ASSERT_NE(command.target, nullptr) << c.id;
      EXPECT_STREQ(command.target, c.target) << c.id;
    } else {
      EXPECT_EQ(command.target, nullptr) << c.id;
    }
  }
}

}  // namespace
