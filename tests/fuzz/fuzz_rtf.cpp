// The RTF converter on arbitrary input, with and without a document header.
#include <cstdint>
#include <string>

#include "rtf_to_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  (void)text::RtfToText(in);
  (void)text::RtfToText("{\\rtf1\\ansi\\ansicpg932 " + in);
  (void)text::RtfToCarriedText("{\\rtf1\\ansi\\ansicpg932 " + in);
  return 0;
}
