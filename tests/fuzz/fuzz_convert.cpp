// Every conversion on arbitrary bytes: nothing read or written out of bounds, the in-place
// conversions of the encoding library never grow, UTF-16LE converted over its own bytes is
// what it is converted apart, and decoded Shift_JIS encodes back stably.
#include <cstdint>
#include <cstdlib>
#include <string>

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
  return 0;
}
