// Voice-2 markup: every passage in corner brackets of a Shift_JIS text becomes SAPI XML
// that speaks it with the second voice at its own volume, rate and pitch.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace text {

struct Voice2Settings {
  std::string voiceName;  // Shift_JIS, the description as the voice list shows it
  int volumePosition = 0; // combo-box positions; -1 when nothing is selected
  int ratePosition = 0;
  int pitchPosition = 0;
};

// The voice list's description for the two voices whose description is not their name.
std::string VoiceNameForTag(std::string_view description);
std::string OpeningTags(const Voice2Settings& settings);
inline constexpr std::string_view kClosingTags = "</pitch></rate></volume></voice>";

// Escapes the text's &, < and > (so a text cannot inject markup and a text that contains
// them still parses), turns each 「 into the opening tags and each 」 into the closing tags,
// and closes a group that the last bracket left open. One pass over the text.
std::string ApplyVoice2Markup(std::string_view sjis, const Voice2Settings& settings);

// The marked-up text as the pieces it is made of, in order, for a caller that writes it in
// another form: the pipeline converts them to UTF-16 as they come, with no marked copy of
// the text in between. ApplyVoice2Markup is the pieces appended to a string.
enum class Voice2Piece {
  kText,     // a run of the text as it is
  kOpen,     // the opening tags, in place of a 「
  kClose,    // the closing tags, in place of a 」 or after the text
  kEscaped,  // &amp; &lt; or &gt;, in place of the character
};
template <typename Sink>  // sink(Voice2Piece, std::string_view)
void ForEachVoice2Piece(std::string_view sjis, std::string_view openTags, Sink&& sink);

// Where the scan found something to replace: the byte offset, the piece it becomes, and the
// length of what it replaces; at == sjis.size() when nothing is left.
struct Voice2Find {
  std::size_t at;
  Voice2Piece piece;
  std::size_t length;
};
// The scan itself, as a state kept between calls so that the template above stays small.
class Voice2Scanner {
 public:
  explicit Voice2Scanner(std::string_view sjis) : s_(sjis) {}
  Voice2Find Next();
  // Whether the last group written is an opening one: only that one is closed at the end.
  bool lastIsOpen() const { return lastIsOpen_; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t known_ = 0;
  bool lastIsOpen_ = false;
};

template <typename Sink>
void ForEachVoice2Piece(std::string_view sjis, std::string_view openTags, Sink&& sink) {
  static constexpr std::string_view kEscapes[] = {"&amp;", "&lt;", "&gt;"};
  Voice2Scanner scan(sjis);
  std::size_t copied = 0;
  for (;;) {
    const Voice2Find found = scan.Next();
    if (found.at > copied) sink(Voice2Piece::kText, sjis.substr(copied, found.at - copied));
    if (found.at >= sjis.size()) break;
    const char c = sjis[found.at];
    switch (found.piece) {
      case Voice2Piece::kOpen: sink(found.piece, openTags); break;
      case Voice2Piece::kClose: sink(found.piece, kClosingTags); break;
      default: sink(found.piece, kEscapes[c == '&' ? 0 : c == '<' ? 1 : 2]); break;
    }
    copied = found.at + found.length;
  }
  if (scan.lastIsOpen()) sink(Voice2Piece::kClose, kClosingTags);
}

}  // namespace text
