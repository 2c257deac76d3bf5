// Every conversion on arbitrary bytes: nothing read or written out of bounds, the in-place
// conversions of the encoding library never grow, UTF-16LE converted over its own bytes is
// what it is converted apart, decoded Shift_JIS encodes back stably, and what the decoders
// carry stands at its marks, one entry a mark, and decodes again to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string euc = text::EucToSjis(in);
  const std::string utf8 = text::Utf8ToSjis(in);
  if (euc.size() > in.size() || utf8.size() > in.size()) std::abort();
  const std::string fromUtf16 = text::Utf16LeBytesToSjis(in);
  if (fromUtf16.size() > in.size()) std::abort();
  std::string inPlace = in;
  text::Utf16LeBytesToSjisInPlace(inPlace);
  if (inPlace != fromUtf16) std::abort();
  const std::u16string wide = text::SjisToUtf16(in);
  if (wide.size() > in.size()) std::abort();
  const std::string sjis = text::Utf16ToSjis(wide);
  if (text::Utf16ToSjis(text::SjisToUtf16(sjis)) != sjis) std::abort();
  (void)text::Utf16ToUtf8(text::SjisToUtf16(in));

  // Each entry stands at a mark of its own, in order, and every mark has one.
  const auto checkMarks = [](const text::CarriedText& t) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < t.sjis.size();) {
      const auto b = static_cast<unsigned char>(t.sjis[i]);
      const bool pair = text::IsSjisLead(b) && i + 1 < t.sjis.size() &&
                        text::IsSjisTrail(static_cast<unsigned char>(t.sjis[i + 1]));
      if (pair && b == 0xF0 && t.sjis[i + 1] == 0x40) {
        if (next >= t.carried.size() || t.carried[next].offset != i) std::abort();
        ++next;
      }
      i += pair ? 2 : 1;
    }
    if (next != t.carried.size()) std::abort();
  };
  const text::CarriedText carried8 = text::Utf8ToCarried(in);
  if (carried8.sjis.size() > in.size()) std::abort();
  checkMarks(carried8);
  std::string carriedInPlace = in;
  std::vector<text::CarriedChar> carried16;
  text::Utf16LeBytesToCarriedInPlace(carriedInPlace, carried16);
  const text::CarriedText apart = text::Utf16ToCarried(text::Utf16LeBytesToUtf16(in));
  if (carriedInPlace != apart.sjis || carried16.size() != apart.carried.size()) std::abort();
  checkMarks(apart);
  // What a voice hears is a fixed point: decoded again, it carries the same.
  const std::u16string heard = text::SjisToUtf16WithGaiji(apart.sjis, apart.carried);
  const text::CarriedText again = text::Utf16ToCarried(heard);
  if (text::SjisToUtf16WithGaiji(again.sjis, again.carried) != heard) std::abort();
  return 0;
}
