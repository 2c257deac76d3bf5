#include "feedback/help_core.h"

#include <climits>

namespace recitara {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

VersionAnswer ReadVersionNumber(const char* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size && IsBlank(bytes[i])) ++i;
  bool negative = false;
  if (i < size && (bytes[i] == '+' || bytes[i] == '-')) {
    negative = bytes[i] == '-';
    ++i;
  }
  long long value = 0;
  bool hasDigits = false;
  for (; i < size && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    hasDigits = true;
    // Saturate rather than overflow: any such number is "newer" (or far older) all the same.
    if (value < INT_MAX) value = value * 10 + (bytes[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  int number = static_cast<int>(value);
  return {negative ? -number : number, hasDigits};
}

UpdateReply ReplyToVersionAnswer(std::optional<VersionAnswer> answer, int manual) {
  // An answer without a number (an error page, a login page of a hotel network) says
  // nothing about the newest version, so it must not be reported as "up to date". A user
  // who asked is told that the check came to nothing; at start-up it stays quiet.
  if (!answer || !answer->hasDigits) return manual == 1 ? UpdateReply::ReportNotChecked : UpdateReply::Nothing;
  if (answer->number > kProgramVersion) return UpdateReply::OfferProductPage;
  return manual == 1 ? UpdateReply::ReportUpToDate : UpdateReply::Nothing;
}

ShellOpenFailure ShellOpenFailureOf(std::intptr_t shellAnswer) {
  // The shell's own numbers: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, SE_ERR_ASSOCINCOMPLETE
  // and SE_ERR_NOASSOC.
  constexpr std::intptr_t kFileNotFound = 2, kPathNotFound = 3, kAssociationIncomplete = 27, kNoAssociation = 31;
  if (shellAnswer > 32) return ShellOpenFailure::None;
  if (shellAnswer == kFileNotFound || shellAnswer == kPathNotFound) return ShellOpenFailure::NotFound;
  if (shellAnswer == kNoAssociation || shellAnswer == kAssociationIncomplete) return ShellOpenFailure::NoProgram;
  return ShellOpenFailure::Other;
}

std::string VersionLabel(int version) {
  int major = version / 100;
  int minor = version % 100;
  if (minor < 0) minor = -minor;
  std::string label = "Ver" + std::to_string(major) + ".";
  if (minor < 10) label += '0';
  return label + std::to_string(minor);
}

std::string SiteAddress(const std::string& root, const char* path) {
  std::string address = root;
  while (!address.empty() && address.back() == '/') address.pop_back();
  if (path[0] != '/') address += '/';
  return address + path;
}

HelpCommandSpec HelpCommandFor(int commandId) {
  switch (commandId) {
    case 561: return {HelpAction::OpenHelpFile, "manual.txt"};
    case 562: return {HelpAction::OpenHelpFile, "command.txt"};
    case 563: return {HelpAction::OpenPage, kHistoryPagePath};
    case 564: return {HelpAction::CheckForUpdate, kVersionFilePath};
    case 565: return {HelpAction::ShowVersion, nullptr};
    case 566: return {HelpAction::OpenPage, kProductPagePath};
    case 567: return {HelpAction::OpenPage, kMakerTopPagePath};
    case 568: return {HelpAction::OpenPage, kInquiryFormPath};
    default: return {HelpAction::None, nullptr};
  }
}

}  // namespace recitara
