// A dictionary applied to Shift_JIS text: every written form becomes its reading, the
// longest written form first where several start at one place, in time linear in the text
// whatever the number and the length of the entries. Made once per job from the dictionary; applying it
// changes nothing in it, so one matcher may serve several threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "user_dictionary.h"

namespace text {

// One replacement: the text's bytes [from, from + written) became the output's
// [to, to + reading). Positions found before the dictionary ran are carried by these.
struct DictionaryReplacement {
  std::size_t from, written, to, reading;
  bool operator==(const DictionaryReplacement& o) const {
    return from == o.from && written == o.written && to == o.to && reading == o.reading;
  }
};

class DictionaryMatcher {
 public:
  DictionaryMatcher() = default;  // replaces nothing
  // An entry that CheckEntry refuses (a written form Shift_JIS cannot write, for one) is
  // left out and counted. Of two entries with one written form the later one counts.
  explicit DictionaryMatcher(const std::vector<DictionaryEntry>& entries);
  explicit DictionaryMatcher(const UserDictionary& dictionary);

  std::size_t size() const { return entryCount_; }
  bool empty() const { return entryCount_ == 0; }
  std::size_t leftOut() const { return leftOut_; }

  // The text with each match replaced. A written form matches only where a character of
  // the text starts: a lead byte followed by a trail byte is one character, any other
  // byte is one, as everywhere in the text core. After a replacement the search goes on
  // after the replaced text; a reading is never searched again. `where`, when given, gets
  // each replacement appended, in the order of the text.
  std::string Apply(std::string_view sjis, std::size_t* replacements = nullptr,
                    std::vector<DictionaryReplacement>* where = nullptr) const;

 private:
  // A state of the automaton is a cell of a double array: the child of state s by symbol
  // c is cell base(s) + c when that cell's check is s. The checks apart, since most
  // lookups in a text fail and need nothing else.
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  struct Cell {
    std::uint32_t base = 0;
    std::uint32_t fail = 0;
    std::int32_t match = -1;  // the longest written form that starts where the text was read to, or -1
  };
  void Build(const std::vector<std::pair<std::string, std::string>>& sjisEntries);
  std::uint32_t Step(std::uint32_t state, std::uint16_t symbol) const;

  // Each Shift_JIS character that some written form holds has a symbol from 1; all
  // others are 0. Indexed by the character's code (one byte, or lead << 8 | trail).
  std::vector<std::uint16_t> symbolOf_;
  std::vector<Cell> cells_;                  // the root at 0
  std::vector<std::uint32_t> check_;         // by cell; kFree for a cell no state uses
  std::vector<std::uint32_t> writtenBytes_;  // by entry
  std::vector<std::uint32_t> readingStart_;  // by entry into readings_, and one past the last
  std::string readings_;
  std::size_t entryCount_ = 0;
  std::size_t leftOut_ = 0;
};

}  // namespace text
