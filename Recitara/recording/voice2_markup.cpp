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

std::string ApplyVoice2Markup(std::string_view s, const Voice2Settings& settings) {
  const std::string open = OpeningTags(settings);
  std::string out;
  out.reserve(s.size() + s.size() / 8 + kClosingTags.size());
  // Whether the last group written is an opening one: only that one is closed at the end,
  // as the last opening group after the last closing one.
  bool lastIsOpen = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b == '&' || b == '<' || b == '>') {
        out.append(s, copied, i - copied);
        out += b == '&' ? "&amp;" : b == '<' ? "&lt;" : "&gt;";
        copied = i + 1;
      }
      ++i;
      continue;
    }
    if (IsSjisLead(b) && i + 1 < s.size() && IsSjisTrail(static_cast<unsigned char>(s[i + 1]))) {
      if (b == 0x81 && (s[i + 1] == '\x75' || s[i + 1] == '\x76')) {
        out.append(s, copied, i - copied);
        lastIsOpen = s[i + 1] == '\x75';
        out += lastIsOpen ? std::string_view(open) : kClosingTags;
        copied = i + 2;
      }
      i += 2;
      continue;
    }
    ++i;
  }
  out.append(s, copied, std::string_view::npos);
  if (lastIsOpen) out += kClosingTags;
  return out;
}

}  // namespace text
