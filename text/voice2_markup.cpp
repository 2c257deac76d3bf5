#include "voice2_markup.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "text_encoding.h"

namespace text {
namespace {

void AppendEscaped(std::string& out, std::string_view s, bool quotes) {
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': if (quotes) { out += "&quot;"; break; } out.push_back(c); break;
      default: out.push_back(c);
    }
  }
}

}  // namespace

std::string VoiceNameForTag(std::string_view description) {
  if (description == "Microsoft Haruka Desktop - Japanese") return "Microsoft Haruka Desktop";
  if (description == "Microsoft Zira Desktop - English (United States)") return "Microsoft Zira Desktop";
  return std::string(description);
}

std::string OpeningTags(const Voice2Settings& s) {
  std::string out = "<voice required=\"Name=";
  AppendEscaped(out, VoiceNameForTag(s.voiceName), true);
  out += "\"><volume level=\"" + std::to_string(s.volumePosition * 5);
  out += "\"><rate absspeed=\"" + std::to_string(s.ratePosition - 10);
  out += "\"><pitch absmiddle=\"" + std::to_string(s.pitchPosition - 10);
  out += "\">";
  return out;
}

namespace {
// Bytes worth a look: the second byte of a bracket, and the three characters that XML
// treats specially. In Japanese text they are rare, so the scan between them is tight.
struct ByteTables {
  bool candidate[256];
  bool leadRange[256];
  constexpr ByteTables() : candidate(), leadRange() {
    for (int b = 0; b < 256; ++b) {
      candidate[b] = b == 0x75 || b == 0x76 || b == '&' || b == '<' || b == '>';
      leadRange[b] = IsSjisLead(static_cast<unsigned char>(b));
    }
  }
};
constexpr ByteTables kBytes;

// Whether any of eight bytes may be a candidate, without a branch a byte: in Japanese text
// most words hold none, and the scan steps over them whole. Three tests cover the five
// bytes: a byte of x ^ v below 3 is v with only its two low bits changed, so v ^ 1 or
// v ^ 2 (0x77 and = pass too, and the scan looks at them byte by byte).
bool HasCandidate(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const auto below = [x](unsigned char v, unsigned char n) {
    const std::uint64_t y = x ^ (kOnes * v);
    return (y - kOnes * n) & ~y & kHighs;
  };
  return (below(0x77, 3) | below('<', 3) | below('&', 1)) != 0;  // 0x75 0x76 (0x77), < > (=), &
}
}  // namespace

Voice2Find Voice2Scanner::Next() {
  const auto* const data = reinterpret_cast<const unsigned char*>(s_.data());
  const std::size_t n = s_.size();
  // known_: a character boundary at or before the scan, so that deciding whether a
  // candidate starts a character never looks further back than this: the whole pass stays
  // linear.
  for (;;) {
    for (std::uint64_t word; n - i_ >= sizeof word; i_ += sizeof word) {
      std::memcpy(&word, data + i_, sizeof word);
      if (HasCandidate(word)) break;
    }
    while (i_ < n && !kBytes.candidate[data[i_]]) ++i_;
    if (i_ >= n) return {n, Voice2Piece::kText, 0};
    const unsigned char c = data[i_];
    if (c != 0x75 && c != 0x76) {
      // &, < and > are never the second byte of a character, so each one is a character.
      known_ = ++i_;
      return {i_ - 1, Voice2Piece::kEscaped, 1};
    }
    if (i_ == 0 || data[i_ - 1] != 0x81 || i_ - 1 < known_) { ++i_; continue; }
    // Is the 0x81 before it the start of a character? Bytes that can lead pair up from the
    // last byte that cannot (which always ends a character) or from the known boundary.
    const std::size_t at = i_ - 1;
    std::size_t run = at;
    while (run > known_ && kBytes.leadRange[data[run - 1]]) --run;
    if ((at - run) % 2 != 0) {  // the 0x81 was the second byte of another character
      known_ = i_;
      ++i_;
      continue;
    }
    lastIsOpen_ = c == 0x75;
    known_ = ++i_;
    return {at, lastIsOpen_ ? Voice2Piece::kOpen : Voice2Piece::kClose, 2};
  }
}

std::string ApplyVoice2Markup(std::string_view s, const Voice2Settings& settings) {
  const std::string open = OpeningTags(settings);
  std::string out;
  // Room for a text dense in dialogue without moving it; pages never written cost nothing.
  out.reserve(s.size() * 2 + open.size() + kClosingTags.size());
  ForEachVoice2Piece(s, open, [&out](Voice2Piece, std::string_view piece) { out += piece; });
  return out;
}

}  // namespace text
