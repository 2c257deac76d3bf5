#include "voice2_markup.h"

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
// What each byte is to the markup: copied as it is, the lead of a double-byte character
// (a possible bracket), or one of the three characters that XML treats specially.
enum ByteKind : unsigned char { kPlain, kLead, kSpecial };
struct ByteKinds {
  ByteKind kind[256];
  constexpr ByteKinds() : kind() {
    for (int b = 0; b < 256; ++b)
      kind[b] = IsSjisLead(static_cast<unsigned char>(b)) ? kLead
                : (b == '&' || b == '<' || b == '>') ? kSpecial : kPlain;
  }
};
constexpr ByteKinds kKinds;
}  // namespace

std::string ApplyVoice2Markup(std::string_view s, const Voice2Settings& settings) {
  const std::string open = OpeningTags(settings);
  std::string out;
  // Room for a text dense in dialogue without moving it; pages never written cost nothing.
  out.reserve(s.size() * 2 + open.size() + kClosingTags.size());
  // Whether the last group written is an opening one: only that one is closed at the end,
  // as the last opening group after the last closing one.
  bool lastIsOpen = false;
  const auto* const data = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < n) {
    const ByteKind kind = kKinds.kind[data[i]];
    if (kind == kPlain) { ++i; continue; }
    if (kind == kSpecial) {
      out.append(s.data() + copied, i - copied);
      out += data[i] == '&' ? "&amp;" : data[i] == '<' ? "&lt;" : "&gt;";
      copied = ++i;
      continue;
    }
    // A lead byte. Taking the next byte with it only when it is no special character gives
    // the same boundaries as a full trail check: every other byte that is no trail is no
    // lead either, so it is copied unchanged whichever way it is stepped over.
    if (i + 1 < n && kKinds.kind[data[i + 1]] != kSpecial) {
      if (data[i] == 0x81 && (data[i + 1] == 0x75 || data[i + 1] == 0x76)) {
        out.append(s.data() + copied, i - copied);
        lastIsOpen = data[i + 1] == 0x75;
        out += lastIsOpen ? std::string_view(open) : kClosingTags;
        copied = i + 2;
      }
      i += 2;
      continue;
    }
    ++i;
  }
  out.append(s.data() + copied, n - copied);
  if (lastIsOpen) out += kClosingTags;
  return out;
}

}  // namespace text
