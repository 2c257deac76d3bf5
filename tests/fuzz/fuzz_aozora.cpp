// The Aozora Bunko clean-up on arbitrary bytes, read either way: nothing read or written
// out of bounds, the text never grows, every gaiji entry stands on a mark of the text and
// every mark has its entry (also when a decoded text's carried characters go in), headings
// lie inside the text in order, and the UTF-16 step uses every entry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "aozora_cleanup.h"
#include "text_encoding.h"

namespace {
// Every gaiji entry stands on a mark of the text and every mark has its entry.
void CheckMarks(const text::AozoraText& out) {
  std::size_t marks = 0;
  for (std::size_t i = 0; i < out.text.size();) {
    const auto b = static_cast<unsigned char>(out.text[i]);
    const bool pair = text::IsSjisLead(b) && i + 1 < out.text.size() &&
                      text::IsSjisTrail(static_cast<unsigned char>(out.text[i + 1]));
    if (pair && b == 0xF0 && out.text[i + 1] == '\x40') {
      if (marks >= out.gaiji.size() || out.gaiji[marks].offset != i) std::abort();
      ++marks;
    }
    i += pair ? 2 : 1;
  }
  if (marks != out.gaiji.size()) std::abort();
  for (const text::AozoraGaiji& g : out.gaiji)
    if (g.first == 0 || g.first > 0x10FFFF || g.second > 0x10FFFF) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const text::AozoraRuby ruby = data[0] & 1 ? text::AozoraRuby::kBase : text::AozoraRuby::kReading;
  (void)text::IsAozoraText(in);
  const text::AozoraText out = text::CleanAozoraText(in, ruby);
  if (out.text.size() > in.size()) std::abort();

  CheckMarks(out);
  // A decoded text whose carried characters go through the clean-up as gaiji.
  CheckMarks(text::CleanAozoraText(text::Utf8ToCarried(in), ruby));

  std::size_t previous = 0;
  for (const text::AozoraHeading& h : out.headings) {
    if (h.begin < previous || h.begin >= h.end || h.end > out.text.size()) std::abort();
    previous = h.begin;
  }

  std::u16string wide = text::SjisToUtf16(out.text);
  if (text::SpliceGaiji(wide, out.gaiji) != out.gaiji.size()) std::abort();
  return 0;
}
