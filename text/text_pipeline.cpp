#include "text_pipeline.h"

#include <utility>
#include <vector>

#include "rtf_to_text.h"
#include "text_encoding.h"

namespace text {
namespace {
std::string UpToZero(std::string s) {
  const std::size_t zero = s.find('\0');
  if (zero != std::string::npos) s.resize(zero);
  return s;
}

int CodePageForPosition(int position, std::string_view bytes) {
  switch (position) {
    case kCharCodeAuto: return DetectCodePage(bytes);
    case kCharCodeEuc: return kCodeEucJp;
    case kCharCodeUtf8: return kCodeUtf8;
    case kCharCodeUnicode: return kCodeUtf16;
    default: return kCodeShiftJis;
  }
}

// Shift_JIS bytes are the text already: they are kept, not copied. UTF-16 becomes Shift_JIS
// over its own bytes.
std::string BytesToShiftJis(std::string bytes, int codePage) {
  if (codePage == kCodeShiftJis) return UpToZero(std::move(bytes));
  if (codePage == kCodeUtf16) {
    Utf16LeBytesToSjisInPlace(bytes);
    return UpToZero(std::move(bytes));
  }
  return UpToZero(ToShiftJis(bytes, codePage));
}
}  // namespace

std::string FileBytesToShiftJis(std::string bytes, int position) {
  const int codePage = CodePageForPosition(position, bytes);
  return BytesToShiftJis(std::move(bytes), codePage);
}

std::string ClipboardBytesToShiftJis(std::string bytes) {
  const int codePage = DetectCodePage(bytes);
  return BytesToShiftJis(std::move(bytes), codePage);
}

std::string RichTextToPlain(std::string sjis) {
  if (!IsRtf(sjis)) return sjis;
  return RtfToText(sjis);
}

namespace {
// A text without the notation is never touched, whatever 《》 it holds.
std::string CleanAozora(std::string sjis, const std::optional<AozoraRuby>& ruby, std::vector<AozoraGaiji>& gaiji) {
  if (!ruby || !IsAozoraText(sjis)) return sjis;
  AozoraText cleaned = CleanAozoraText(std::move(sjis), *ruby);
  gaiji = std::move(cleaned.gaiji);
  return std::move(cleaned.text);
}

std::string ApplyDictionary(std::string sjis, const DictionaryMatcher* dictionary) {
  if (!dictionary || dictionary->empty()) return sjis;
  return dictionary->Apply(sjis);
}

}  // namespace

std::u16string MarkVoice2ToUtf16(std::string_view sjis, const Voice2Settings& voice2,
                                 const std::vector<AozoraGaiji>& gaiji, std::size_t firstGaiji) {
  const std::string open = OpeningTags(voice2);
  const std::u16string open16 = SjisToUtf16(open), close16 = SjisToUtf16(kClosingTags);
  // A gaiji mark in a voice's name would take an entry as the text's own marks do.
  if (firstGaiji < gaiji.size() && open16.find(kGaijiMark) != std::u16string::npos) {
    std::u16string out = SjisToUtf16(ApplyVoice2Markup(sjis, voice2));
    SpliceGaiji(out, gaiji, firstGaiji);
    return out;
  }
  // Sized by a first pass over the pieces, which only scans for them: cheaper than moving a
  // string that outgrew its room.
  std::size_t room = 0;
  ForEachVoice2Piece(sjis, open, [&](Voice2Piece kind, std::string_view piece) {
    room += kind == Voice2Piece::kOpen ? open16.size() : kind == Voice2Piece::kClose ? close16.size() : piece.size();
  });
  std::u16string out;
  out.reserve(Utf16RoomWithGaiji(room, gaiji));
  std::size_t next = firstGaiji;
  ForEachVoice2Piece(sjis, open, [&](Voice2Piece kind, std::string_view piece) {
    if (kind == Voice2Piece::kOpen) out += open16;
    else if (kind == Voice2Piece::kClose) out += close16;
    else next = AppendSjisWithGaiji(out, piece, gaiji, next);
  });
  return out;
}

std::u16string FinishText(std::string sjis, const std::optional<Voice2Settings>& voice2, const TextPasses& passes) {
  std::vector<AozoraGaiji> gaiji;
  sjis = CleanAozora(std::move(sjis), passes.aozora, gaiji);
  sjis = ApplyDictionary(std::move(sjis), passes.dictionary);
  if (voice2) return MarkVoice2ToUtf16(sjis, *voice2, gaiji);
  return SjisToUtf16WithGaiji(sjis, gaiji);
}

std::u16string DecodeFileBytes(std::string bytes, int position, const std::optional<Voice2Settings>& voice2,
                               const TextPasses& passes) {
  std::string sjis = FileBytesToShiftJis(std::move(bytes), position);
  sjis = RichTextToPlain(std::move(sjis));
  return FinishText(std::move(sjis), voice2, passes);
}

}  // namespace text
