#include "text_decoding.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app_state.h"
#include "dictionary_matcher.h"
#include "hffile.h"
#include "recording/job_settings_win32.h"
#include "resources/resource.h"
#include "rtf_to_text.h"
#include "scoped_win.h"
#include "text_encoding.h"
#include "text_pipeline.h"

namespace {

HWND Control(HWND mainWindow, int id) { return GetDlgItem(mainWindow, id); }

// Hands the control the source in the pieces it asks for.
DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto& rest = *reinterpret_cast<std::string_view*>(cookie);
  const std::size_t n = std::min(rest.size(), static_cast<std::size_t>(wanted > 0 ? wanted : 0));
  std::memcpy(buffer, rest.data(), n);
  rest.remove_prefix(n);
  *given = static_cast<LONG>(n);
  return 0;
}

// The control's text as UTF-16, so that a character code page 932 lacks (a no-break space,
// 𠮷, an emoji) meets the same rule as in every other source instead of the control's "?".
// Empty when the control cannot give its text so.
std::optional<std::u16string> UnicodeText(HWND rich) {
  GETTEXTLENGTHEX lengthOf{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT length = SendMessageA(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthOf), 0);
  if (length <= 0) return std::u16string();
  if (static_cast<unsigned long long>(length) >= MAXDWORD / 2) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(text.size() * sizeof(char16_t));
  get.flags = GT_DEFAULT;
  get.codepage = 1200;
  const LRESULT got = SendMessageA(rich, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(text.data()));
  if (got <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// The rich-text part of decoding, through the hidden RichEdit 1.0 control, or the portable
// converter where the control is missing. Plain text would come back from the control
// unchanged, so only rich text makes the round trip.
text::CarriedText RichTextThroughControl(HWND mainWindow, text::CarriedText source) {
  if (!text::IsRtf(source.sjis)) return source;
  const HWND rich = Control(mainWindow, IDC_RICH_TEXT_BUFFER);
  if (!rich) return text::RichTextToPlain(std::move(source));
  std::string sjis = std::move(source.sjis);
  // Rich text streamed in stops at the control's text limit, 32,767 characters unless
  // raised; the plain text never has more characters than the source has bytes.
  SendMessageA(rich, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(std::min<std::size_t>(sjis.size() + 1, 0x7FFFFFFE)));
  std::string_view rest = sjis;
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&rest), 0, ReadSource};
  SendMessageA(rich, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  sjis = std::string();
  const std::optional<std::u16string> wide = UnicodeText(rich);
  text::CarriedText plain = wide ? text::Utf16ToCarried(*wide) : text::CarriedText{WindowText(rich), {}};
  SetWindowTextA(rich, "");  // the control need not hold a copy of the source
  return plain;
}

// The passes before the markup, as the job's settings have them.
PreparedSource Prepare(text::CarriedText decoded, const recording::JobSettings& settings) {
  PreparedSource result;
  result.text = text::PrepareText(std::move(decoded), settings.Passes());
  return result;
}

PreparedSource Failure(DecodeStatus status, DWORD error = 0) {
  PreparedSource result;
  result.status = status;
  result.error = error;
  return result;
}

// The whole source as one track, with the settings the window has now.
DecodedText Whole(PreparedSource prepared, const std::optional<text::Voice2Settings>& voice2) {
  DecodedText result;
  result.status = prepared.status;
  result.error = prepared.error;
  if (prepared.status != DecodeStatus::Ok) return result;
  try {
    const text::TrackRange all{0, prepared.text.sjis.size(), false};
    const std::u16string wide = text::TrackText(prepared.text, all, voice2);
    result.text.assign(wide.begin(), wide.end());  // the same units, as the type RecSAPI takes
  } catch (const std::bad_alloc&) {
    result.status = DecodeStatus::OutOfMemory;
    result.error = ERROR_OUTOFMEMORY;
    return result;
  }
  result.xml = voice2.has_value();
  return result;
}

}  // namespace

namespace {
recording::JobSettings SettingsNow(HWND mainWindow, const text::DictionaryMatcher* dictionary) {
  recording::JobSettings settings = CaptureJobSettings(mainWindow);
  // The caller's dictionary outlives the call: it is lent, not owned.
  settings.dictionary = std::shared_ptr<const text::DictionaryMatcher>(std::shared_ptr<void>(), dictionary);
  return settings;
}
}  // namespace

DecodedText DecodeTextFile(HWND mainWindow, const std::string& fullPath, const text::DictionaryMatcher* dictionary) {
  const recording::JobSettings settings = SettingsNow(mainWindow, dictionary);
  return Whole(PrepareTextFile(mainWindow, fullPath, settings), settings.voice2);
}

DecodedText DecodeClipboardText(HWND mainWindow, const text::DictionaryMatcher* dictionary) {
  const recording::JobSettings settings = SettingsNow(mainWindow, dictionary);
  return Whole(PrepareClipboardText(mainWindow, settings), settings.voice2);
}

PreparedSource PrepareTextFile(HWND mainWindow, const std::string& fullPath, const recording::JobSettings& settings) {
  scoped::FileHandle file;
  if (!CreateFileHandle(file.put(), fullPath.c_str(), 3)) return Failure(DecodeStatus::CannotOpen, GetLastError());
  LARGE_INTEGER size{};
  // One read moves at most 4 GB - 1 bytes.
  if (!GetFileSizeEx(file.get(), &size)) return Failure(DecodeStatus::CannotRead, GetLastError());
  if (size.QuadPart >= 0xFFFFFFFFLL) return Failure(DecodeStatus::CannotRead, ERROR_FILE_TOO_LARGE);
  const int position = settings.charCodePosition;
  try {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    if (!bytes.empty()) {
      ReadFileData(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()));
      // ReadFileData does not say how much it read: the file position does.
      LARGE_INTEGER zero{}, at{};
      if (!SetFilePointerEx(file.get(), zero, &at, FILE_CURRENT) || at.QuadPart != size.QuadPart)
        return Failure(DecodeStatus::CannotRead, GetLastError());
    }
    text::CarriedText decoded = text::FileBytesToShiftJis(std::move(bytes), position);
    decoded = RichTextThroughControl(mainWindow, std::move(decoded));
    return Prepare(std::move(decoded), settings);
  } catch (const std::bad_alloc&) {
    return Failure(DecodeStatus::OutOfMemory, ERROR_OUTOFMEMORY);
  }
}

namespace {
struct KeptClipboardText {
  std::u16string text;
  std::string shown;
};
KeptClipboardText& KeptClipboard() {
  static KeptClipboardText kept;
  return kept;
}
}  // namespace

void KeepClipboardUnicodeText(std::u16string text, std::string shown) {
  KeptClipboard() = {std::move(text), std::move(shown)};
}

PreparedSource PrepareClipboardText(HWND mainWindow, const recording::JobSettings& settings) {
  try {
    std::string bytes = WindowText(Control(mainWindow, IDC_CLIPBOARD_EDIT));
    const KeptClipboardText& kept = KeptClipboard();
    if (!kept.text.empty() && bytes == kept.shown) return Prepare(text::Utf16ToCarried(kept.text), settings);
    return Prepare(text::ClipboardBytesToShiftJis(std::move(bytes)), settings);
  } catch (const std::bad_alloc&) {
    return Failure(DecodeStatus::OutOfMemory, ERROR_OUTOFMEMORY);
  }
}
