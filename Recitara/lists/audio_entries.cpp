#include "lists/audio_entries.h"

#include "code_page_932.h"
#include "lists/playback_core.h"

namespace recitara {

namespace {

constexpr std::string_view kMarking = kBookMarking;
constexpr std::string_view kBeingMade = ".tmp";

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether name ends with suffix as characters, not merely as bytes: a trail byte may look like
// the first byte of the suffix, and "［" (81 6D) after the lead byte 88 would be 88 81 then "m".
bool EndsWithCharacters(std::string_view name, std::string_view suffix, bool foldAscii) {
  if (name.size() < suffix.size()) return false;
  const std::size_t start = name.size() - suffix.size();
  for (std::size_t k = 0; k < suffix.size(); ++k) {
    const char a = name[start + k];
    const char b = suffix[k];
    if (foldAscii ? FoldedAscii(a) != FoldedAscii(b) : a != b) return false;
  }
  std::size_t i = 0;
  while (i < start) i += text::IsSjisLead(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
  return i == start;
}

}  // namespace

std::string BookEntryText(std::string_view folder) {
  std::string entry(folder);
  entry += kMarking;
  return entry;
}

std::optional<std::string> BookFolderOfEntry(std::string_view entry) {
  // No folder has an empty name, so the marking alone is no book's entry.
  if (entry.size() <= kMarking.size() || !EndsWithCharacters(entry, kMarking, false)) return std::nullopt;
  return std::string(entry.substr(0, entry.size() - kMarking.size()));
}

bool ListsAsRecordingFile(std::string_view name) { return !BookFolderOfEntry(name).has_value(); }

bool ListsAsBook(std::string_view folder, bool isReparsePoint, bool holdsNavigationFile) {
  if (folder.empty() || folder == "." || folder == "..") return false;
  if (EndsWithCharacters(folder, kBeingMade, true)) return false;
  return !isReparsePoint && holdsNavigationFile;
}

bool AudioEntryBefore(std::string_view a, std::string_view b) {
  const std::optional<std::string> bookA = BookFolderOfEntry(a);
  const std::optional<std::string> bookB = BookFolderOfEntry(b);
  const std::string_view keyA = bookA ? std::string_view(*bookA) : a;
  const std::string_view keyB = bookB ? std::string_view(*bookB) : b;
  if (RecordingNameBefore(keyA, keyB)) return true;
  if (RecordingNameBefore(keyB, keyA)) return false;
  // RecordingNameBefore ends with the bytes, so equal keys are the same name.
  return !bookA && bookB;
}

}  // namespace recitara
