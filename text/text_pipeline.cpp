#include "text_pipeline.h"

#include <utility>
#include <vector>

#include "rtf_to_text.h"
#include "text_encoding.h"
#include "tracks.h"

namespace text {
namespace {
// The text ends at its first zero byte, and so does what it carries.
CarriedText UpToZero(CarriedText text) {
  const std::size_t zero = text.sjis.find('\0');
  if (zero == std::string::npos) return text;
  text.sjis.resize(zero);
  while (!text.carried.empty() && text.carried.back().offset >= zero) text.carried.pop_back();
  return text;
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
CarriedText BytesToShiftJis(std::string bytes, int codePage) {
  CarriedText text;
  switch (codePage) {
    case kCodeShiftJis: text.sjis = std::move(bytes); break;
    case kCodeUtf16:
      // Big-endian, as its byte-order mark says, is little-endian with each unit's bytes
      // swapped; the mark then reads as the little-endian one and is dropped with it.
      if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
        for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) std::swap(bytes[k], bytes[k + 1]);
      Utf16LeBytesToCarriedInPlace(bytes, text.carried);
      text.sjis = std::move(bytes);
      break;
    case kCodeUtf8: text = Utf8ToCarried(bytes); break;
    default: text.sjis = ToShiftJis(bytes, codePage); break;
  }
  return UpToZero(std::move(text));
}
}  // namespace

CarriedText FileBytesToShiftJis(std::string bytes, int position) {
  const int codePage = CodePageForPosition(position, bytes);
  return BytesToShiftJis(std::move(bytes), codePage);
}

CarriedText ClipboardBytesToShiftJis(std::string bytes) {
  const int codePage = DetectCodePage(bytes);
  return BytesToShiftJis(std::move(bytes), codePage);
}

CarriedText RichTextToPlain(CarriedText text) {
  if (!IsRtf(text.sjis)) return text;
  return RtfToCarriedText(text.sjis);
}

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

std::u16string FinishText(CarriedText text, const std::optional<Voice2Settings>& voice2, const TextPasses& passes) {
  const PreparedText prepared = PrepareText(std::move(text), passes);
  return TrackText(prepared, {0, prepared.sjis.size(), false}, voice2);
}

std::u16string FinishText(std::string sjis, const std::optional<Voice2Settings>& voice2, const TextPasses& passes) {
  return FinishText(CarriedText{std::move(sjis), {}}, voice2, passes);
}

PreparedText PrepareFileBytes(std::string bytes, int position, const TextPasses& passes) {
  return PrepareText(RichTextToPlain(FileBytesToShiftJis(std::move(bytes), position)), passes);
}

std::u16string DecodeFileBytes(std::string bytes, int position, const std::optional<Voice2Settings>& voice2,
                               const TextPasses& passes) {
  const PreparedText prepared = PrepareFileBytes(std::move(bytes), position, passes);
  return TrackText(prepared, {0, prepared.sjis.size(), false}, voice2);
}

}  // namespace text
