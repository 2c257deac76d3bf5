// Detection on arbitrary bytes: always one of the four code pages, never past the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text_encoding.h"
#include "text_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the given size, so AddressSanitizer sees any read past it.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const int code = text::DetectCodePage(bytes);
  if (code != 932 && code != 51932 && code != 65001 && code != 1200) std::abort();
  (void)text::ClipboardBytesToShiftJis(bytes);
  return 0;
}
