// Cuts text into the pieces that Debian's open_jtalk can take: it reads only the first line
// of its input and failed on lines over about 1 KB, so each piece is one sentence of at
// most kMaxPieceBytes of UTF-8 on a single line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sapi {

constexpr size_t kMaxPieceBytes = 600;

// Pieces in order, each UTF-8 without line breaks; pieces with nothing to pronounce (white
// space and punctuation only) are dropped.
std::vector<std::string> SplitForSynthesis(std::u16string_view text, size_t max_bytes = kMaxPieceBytes);

// A piece and how many of the text's marks (given as ascending places in the text, UTF-16
// units) are reached before its audio begins.
struct MarkedPiece {
  std::string utf8;
  size_t marks_before = 0;
};

// As SplitForSynthesis, with a cut at every mark as well, so that each mark falls exactly
// between two pieces' audio. Marks that no piece follows are reached after the last one.
std::vector<MarkedPiece> SplitForSynthesis(std::u16string_view text, const std::vector<size_t>& marks,
                                           size_t max_bytes = kMaxPieceBytes);

std::string ToUtf8(std::u16string_view text);

}  // namespace sapi
