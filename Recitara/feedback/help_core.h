// Decisions of the help menu and the update check that need no window: what each help
// command does, how the version file is read, and what the user is told about it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace recitara {

// This build's version number; shown as "Ver3.38", compared with the version file.
inline constexpr int kProgramVersion = 338;

// Paths on the maker's web site.
inline constexpr char kVersionFilePath[] = "/appversion/Recitara.ver";
inline constexpr char kProductPagePath[] = "/rcta/";
inline constexpr char kHistoryPagePath[] = "/rcta/history.html";
inline constexpr char kMakerTopPagePath[] = "/";
inline constexpr char kInquiryFormPath[] = "/inquiry/";

// The version file is read no further than this: its number has at most four digits.
inline constexpr std::size_t kVersionFileReadLimit = 4;

// The leading decimal number of the bytes: blanks and one sign may come first, the number
// ends at the first byte that is not a digit. `hasDigits` is false when no digit was found
// (the number is then 0), which is how an answer that is no version file looks.
struct VersionAnswer {
  int number;
  bool hasDigits;
};
VersionAnswer ReadVersionNumber(const char* bytes, std::size_t size);

enum class UpdateReply {
  OfferProductPage,  // a newer version is out: ask whether to open the product page
  ReportUpToDate,    // manual check only: say that this version is the newest
  ReportNotChecked,  // manual check only: say that the newest version could not be learnt
  Nothing,
};
// What the user is shown after a check; `manual` is 1 for command 564. The answer is empty
// when no version file came back (no connection, no answer, an error status).
UpdateReply ReplyToVersionAnswer(std::optional<VersionAnswer> answer, int manual);

// "Ver3.38" for 338: the hundreds are the major number, the rest two minor digits.
std::string VersionLabel(int version);

// The full address of a path on the site; `root` is scheme and host, with or without a
// trailing slash.
std::string SiteAddress(const std::string& root, const char* path);

// Why the shell did not open a file, from its answer (a result of ShellExecute: above 32 when
// it opened the file).
enum class ShellOpenFailure { None, NoProgram, NotFound, Other };
ShellOpenFailure ShellOpenFailureOf(std::intptr_t shellAnswer);

enum class HelpAction { None, OpenHelpFile, OpenPage, CheckForUpdate, ShowVersion };
struct HelpCommandSpec {
  HelpAction action;
  const char* target;  // the help file's bare name, or the page's path on the site
};
// The help menu's commands 561 to 568; anything else is {None, nullptr}.
HelpCommandSpec HelpCommandFor(int commandId);

}  // namespace recitara
