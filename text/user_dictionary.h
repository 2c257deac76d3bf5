// The user's pronunciation dictionary: written forms and the readings the voice should say
// instead. Kept as a text file, one entry a line (written form, tab, reading), so that it
// can also be edited by hand: UTF-8 as this program begins it, or UTF-16 as an editor's
// "Unicode" saves it. A line that is not an entry stays in the file untouched, and the file
// keeps the form it was found in.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace text {

// Both fields UTF-8.
struct DictionaryEntry {
  std::string written;
  std::string reading;
};

inline bool operator==(const DictionaryEntry& a, const DictionaryEntry& b) {
  return a.written == b.written && a.reading == b.reading;
}

enum class EntryProblem {
  kNone,
  kEmptyWritten,
  kNotUtf8,
  kLineBreakOrTab,   // would break the one-entry-a-line file
  kNotShiftJis,      // the text the dictionary applies to is Shift_JIS
  kCornerBracket,    // 「 and 」 mark the passages of the second voice
};

// What keeps an entry out of the dictionary, or kNone. An empty reading is allowed: it
// silences the written form.
EntryProblem CheckEntry(std::string_view written, std::string_view reading);

// What an import did to the dictionary.
struct ImportCounts {
  std::size_t added = 0;
  std::size_t replaced = 0;  // an entry of the same written form was there before
  std::size_t skipped = 0;   // lines of the imported file that gave no entry
};

// How the dictionary's file is written: as it was found, so that a save changes entries
// and nothing else. A new file is UTF-8 without a mark, its lines ended by CR LF.
struct DictionaryFileForm {
  enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };
  Encoding encoding = Encoding::kUtf8;
  bool byteOrderMark = false;
  bool crLf = true;  // else LF alone
};

inline bool operator==(const DictionaryFileForm& a, const DictionaryFileForm& b) {
  return a.encoding == b.encoding && a.byteOrderMark == b.byteOrderMark && a.crLf == b.crLf;
}

class UserDictionary {
 public:
  // The file's bytes: UTF-8 with or without a byte-order mark, or UTF-16 (little- or
  // big-endian) with one; lines ended by CR LF or LF, the first line end telling which. A
  // line that is no entry (no tab or more than one, a problem by CheckEntry, bytes that
  // are no UTF-8 or UTF-16) is kept as it stands for ToFileBytes and counted; an empty line
  // is kept uncounted. When two lines have the same written form, the later one is the
  // entry. Nothing when the file is in neither encoding (Shift_JIS, say, or UTF-16 without
  // a mark): no entry could be read from it, and writing one into it would spoil it.
  static std::optional<UserDictionary> FromFileBytes(std::string_view bytes);
  // Lines in their order, in the file's form; the last line ended too.
  std::string ToFileBytes() const;
  const DictionaryFileForm& form() const { return form_; }

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  const DictionaryEntry& entry(std::size_t i) const { return slots_[i].entry; }
  // Lines of the file that gave no entry.
  std::size_t skippedLines() const { return skippedLines_; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t Find(std::string_view written) const;

  // Adds the entry at the end, or replaces the reading of the entry of the same written
  // form. Returns the problem that refused it, or kNone; `replaced` says which happened.
  EntryProblem Set(const DictionaryEntry& entry, bool* replaced = nullptr);
  // Changes entry i; if its new written form is another entry's, that other entry goes.
  EntryProblem Change(std::size_t i, const DictionaryEntry& entry);
  void Remove(std::size_t i);
  // Every entry through Set; `skipped` is the parser's count plus the entries Set refused.
  ImportCounts Import(const std::vector<DictionaryEntry>& entries, std::size_t skipped);

 private:
  struct Slot {
    DictionaryEntry entry;
    // Lines kept verbatim, in the file's encoding, that stood before this entry in the file.
    std::vector<std::string> keptBefore;
  };
  void Reindex();
  void AppendSlot(DictionaryEntry entry, std::vector<std::string> keptBefore);

  std::vector<Slot> slots_;
  std::vector<std::string> keptAtEnd_;
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t skippedLines_ = 0;
  DictionaryFileForm form_;
};

}  // namespace text
