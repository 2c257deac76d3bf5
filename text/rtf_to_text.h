// Rich text (RTF) to plain Shift_JIS text, giving what the RichEdit 1.0 control gives as
// its window text for the RTF that word processors write. Used where that control is
// missing and by the native tool.
#pragma once
#include <string>
#include <string_view>

#include "carried_chars.h"

namespace text {

// Whether the bytes are rich text: they open with "{\rtf", as the control itself decides.
bool IsRtf(std::string_view bytes);

// Paragraphs end with "\r\n" (the document's last paragraph mark is not part of the
// text), a line break inside a paragraph reads as a space, a table cell ends with a tab
// and a row with "\r\n". Characters come from \'hh bytes in the document's ANSI code page
// (932 and 1252 are known; others are read as 1252), from \u with its \uc fallback
// skipped, and from the text itself. Destinations (font and colour tables, style sheets,
// document information, pictures, objects, headers and footers, footnotes, field
// instructions, and every \* group) are skipped; a field's result is kept.
std::string RtfToText(std::string_view rtf);
// The same for a text that a recording speaks: what Shift_JIS cannot hold (a \u of 𠮷, as
// a pair of them) is carried to the voice (carried_chars.h).
CarriedText RtfToCarriedText(std::string_view rtf);

}  // namespace text
