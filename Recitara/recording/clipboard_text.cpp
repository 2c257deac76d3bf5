// The clipboard's text, as a clipboard job records it.
#include <string>

#include "app_state.h"
#include "recording/recording_jobs.h"
#include "recording/text_decoding.h"
#include "text_encoding.h"

namespace {
// Whether the clipboard's owner put Unicode text there itself: the formats come in the order
// they were put, the ones the system makes from others after them.
bool OwnerPutUnicodeText() {
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    if (format == CF_UNICODETEXT) return true;
    if (format == CF_TEXT) return false;
  }
  return false;
}

// The text of a clipboard block, up to its terminator or the block's end, whichever comes
// first (the block's size bounds the copy even when its text lacks a terminator).
template <typename Char>
std::basic_string<Char> BlockText(HANDLE data) {
  std::basic_string<Char> copy;
  if (const auto* text = static_cast<const Char*>(GlobalLock(data))) {
    const SIZE_T size = GlobalSize(data) / sizeof(Char);
    SIZE_T length = 0;
    while (length < size && text[length] != 0) ++length;
    copy.assign(text, length);
    GlobalUnlock(data);
  }
  return copy;
}
}  // namespace

// Unicode text that its owner put on the clipboard becomes Shift_JIS by the text core's
// rule (a no-break space from a web page is a space), where the system's own ANSI copy has
// a "?" that a voice would read aloud, and is kept whole for the decoding, which carries
// what Shift_JIS cannot hold (𠮷, an emoji) to the voice. Text put there as ANSI is taken
// as its bytes, which the decoding's detection reads (they may be EUC-JP or UTF-8).
int LoadClipboardText(HWND clipboardEdit) {
  if (!OpenClipboard(MainWindow)) return 0;
  std::string copy;
  std::u16string unicode;
  bool found = false;
  if (HANDLE wide = OwnerPutUnicodeText() ? GetClipboardData(CF_UNICODETEXT) : nullptr) {
    unicode = BlockText<char16_t>(wide);
    copy = text::Utf16ToSjis(unicode);
    found = true;
  } else if (HANDLE data = GetClipboardData(CF_TEXT)) {
    copy = BlockText<char>(data);
    found = true;
  }
  CloseClipboard();
  if (!found) return 0;
  SetWindowTextA(clipboardEdit, "");
  SetWindowTextA(clipboardEdit, copy.c_str());
  KeepClipboardUnicodeText(std::move(unicode), WindowText(clipboardEdit));
  return 1;
}

