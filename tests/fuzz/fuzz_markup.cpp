// The voice-2 markup on arbitrary Shift_JIS: no '<' of the text survives unescaped, and
// the number of groups matches the brackets found at character boundaries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text_encoding.h"
#include "voice2_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  text::Voice2Settings settings{std::string(in.substr(0, data[0] % 8)), data[0] % 21, 3, 17};
  const std::string out = text::ApplyVoice2Markup(in, settings);
  const std::string open = text::OpeningTags(settings);
  std::string rest = out;
  std::size_t opens = text::ReplaceAll(rest, open, "");
  std::size_t closes = text::ReplaceAll(rest, text::kClosingTags, "");
  if (text::FindAtBoundary(rest, "<") != text::kNotFound) std::abort();
  std::string brackets = in;
  const std::size_t o = text::ReplaceAll(brackets, "\x81\x75", "");
  const std::size_t c = text::ReplaceAll(brackets, "\x81\x76", "");
  if (opens != o || (closes != c && closes != c + 1)) std::abort();
  return 0;
}
