#include "aozora_cleanup.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "aozora_chars.h"
#include "aozora_headings.h"
#include "text_encoding.h"

namespace text {
namespace {

using aozora::CharClass;
using aozora::Sjis;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Notes quote text that holds notes of its own (a gaiji inside a heading, inside a ruby);
// past this depth a quoted text with notes in it is left uninterpreted.
constexpr int kMaxNesting = 16;

// Shift_JIS of the notation's characters and words.
constexpr std::uint16_t kNoteOpen = 0x816D;    // ［
constexpr std::uint16_t kNoteClose = 0x816E;   // ］
constexpr std::uint16_t kSharp = 0x8194;       // ＃
constexpr std::uint16_t kRubyOpen = 0x8173;    // 《
constexpr std::uint16_t kRubyClose = 0x8174;   // 》
constexpr std::uint16_t kPipe = 0x8162;        // ｜
constexpr std::uint16_t kKome = 0x81A6;        // ※
constexpr std::uint16_t kRepeatTop = 0x815E;   // ／
constexpr std::uint16_t kRepeatEnd = 0x815F;   // ＼
constexpr std::uint16_t kVoicedMark = 0x818D;  // ″
constexpr std::uint16_t kAccentOpen = 0x816B;  // 〔
constexpr std::uint16_t kAccentClose = 0x816C; // 〕
constexpr std::uint16_t kQuoteOpen = 0x8175;   // 「
constexpr std::uint16_t kQuoteClose = 0x8176;  // 」

constexpr std::string_view kHeadingWord = "\x8C\xA9\x8F\x6F\x82\xB5";  // 見出し
constexpr std::string_view kEndWord = "\x8F\x49\x82\xED\x82\xE8";      // 終わり
constexpr std::string_view kBlockStart = "\x82\xB1\x82\xB1\x82\xA9\x82\xE7";  // ここから
constexpr std::string_view kBlockEnd = "\x82\xB1\x82\xB1\x82\xC5";            // ここで
constexpr std::string_view kSameLine = "\x93\xAF\x8D\x73";  // 同行
constexpr std::string_view kWindow = "\x91\x8B";            // 窓
constexpr std::string_view kLarge = "\x91\xE5";             // 大
constexpr std::string_view kMedium = "\x92\x86";            // 中
constexpr std::string_view kSmall = "\x8F\xAC";             // 小
constexpr std::string_view kIs = "\x82\xCD";                // は
constexpr std::string_view kOn = "\x82\xC9";                // に
constexpr std::string_view kRubyWord = "\x82\xCC\x83\x8B\x83\x72";             // のルビ
constexpr std::string_view kRubyStart = "\x83\x8B\x83\x72\x95\x74\x82\xAB";    // ルビ付き
constexpr std::string_view kRubyEnd =
    "\x82\xCC\x83\x8B\x83\x72\x95\x74\x82\xAB\x8F\x49\x82\xED\x82\xE8";       // のルビ付き終わり
constexpr std::string_view kTextEnd = "\x96\x7B\x95\xB6\x8F\x49\x82\xED\x82\xE8";  // 本文終わり
constexpr std::string_view kColophon = "\x92\xEA\x96\x7B\x81\x46";              // 底本：
constexpr std::string_view kColophonAscii = "\x92\xEA\x96\x7B:";                // 底本:
// The library's closing lines: after a blank line they still belong to the colophon, and the
// last of them ends it.
constexpr std::string_view kInputBy = "\x93\xFC\x97\xCD\x81\x46";      // 入力：
constexpr std::string_view kProofreadBy = "\x8D\x5A\x90\xB3\x81\x46";  // 校正：
constexpr std::string_view kLibraryFile =  // 青空文庫作成ファイル
    "\x90\xC2\x8B\xF3\x95\xB6\x8C\xC9\x8D\xEC\x90\xAC\x83\x74\x83\x40\x83\x43\x83\x8B";
constexpr std::string_view kLibraryLast =  // このファイルは、インターネットの図書館、青空文庫
    "\x82\xB1\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x81\x41\x83\x43\x83\x93\x83\x5E\x81\x5B\x83\x6C"
    "\x83\x62\x83\x67\x82\xCC\x90\x7D\x8F\x91\x8A\xD9\x81\x41\x90\xC2\x8B\xF3\x95\xB6\x8C\xC9";
constexpr std::string_view kExplanation =  // 【テキスト中に現れる記号について】
    "\x81\x79\x83\x65\x83\x4C\x83\x58\x83\x67\x92\x86\x82\xC9\x8C\xBB\x82\xEA\x82\xE9\x8B\x4C\x8D\x86"
    "\x82\xC9\x82\xC2\x82\xA2\x82\xC4\x81\x7A";

bool Consume(std::string_view& s, std::string_view word) {
  if (s.substr(0, word.size()) != word) return false;
  s.remove_prefix(word.size());
  return true;
}

bool StartsWithAt(std::string_view s, std::size_t i, std::string_view word) {
  return s.size() >= i && s.substr(i, word.size()) == word;
}

std::size_t LineEndFrom(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
  return i;
}

std::size_t NextLine(std::string_view s, std::size_t i) {
  i = LineEndFrom(s, i);
  if (i < s.size() && s[i] == '\r') ++i;
  if (i < s.size() && s[i] == '\n') ++i;
  return i;
}

// The line of hyphens that opens and closes the explanation block.
bool IsHyphenLine(std::string_view s, std::size_t i) {
  if (i >= s.size() || s[i] != '-') return false;
  const std::size_t end = LineEndFrom(s, i);
  std::size_t hyphens = 0;
  for (std::size_t k = i; k < end; ++k) {
    if (s[k] == '-') ++hyphens;
    else if (s[k] != ' ') return false;
  }
  return hyphens >= 10;
}

// A line of nothing but spaces, half or full width.
bool IsBlankLine(std::string_view s, std::size_t i) {
  const std::size_t end = LineEndFrom(s, i);
  while (i < end) {
    if (s[i] == ' ' || s[i] == '\t') ++i;
    else if (aozora::CodeAt(s, i) == 0x8140) i += 2;
    else return false;
  }
  return true;
}

// The end of the colophon whose 底本： line is at i: the line after the library's last
// closing line, or the first blank line after which none of its closing lines follows, or
// the end of the text. Works put one after another go on after it.
std::size_t ColophonEnd(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const bool last = StartsWithAt(s, i, kLibraryLast);
    i = NextLine(s, i);
    if (last) break;
    std::size_t next = i;
    while (next < s.size() && IsBlankLine(s, next)) next = NextLine(s, next);
    if (next == i) continue;
    const bool closing = StartsWithAt(s, next, kInputBy) || StartsWithAt(s, next, kProofreadBy) ||
                         StartsWithAt(s, next, kLibraryFile) || StartsWithAt(s, next, kLibraryLast);
    if (!closing) break;
    i = next;
  }
  return i;
}

// First position of `code` at a character boundary in s[from, line end); kNone if none.
std::size_t FindOnLine(std::string_view s, std::size_t from, std::uint16_t code, std::size_t* lineEnd = nullptr) {
  std::size_t i = from;
  while (i < s.size() && s[i] != '\r' && s[i] != '\n') {
    const std::size_t len = aozora::CharLen(s, i);
    if (len == 2 && aozora::CodeAt(s, i) == code) return i;
    i += len;
  }
  if (lineEnd) *lineEnd = i;
  return kNone;
}

// A 「quoted」 text at the start of s: its inside, and s advanced past the closing 」.
std::optional<std::string_view> TakeQuoted(std::string_view& s) {
  if (s.size() < 2 || aozora::CodeAt(s, 0) != kQuoteOpen) return std::nullopt;
  int depth = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = aozora::CharLen(s, i);
    if (len == 2) {
      const std::uint16_t code = aozora::CodeAt(s, i);
      if (code == kQuoteOpen) ++depth;
      else if (code == kQuoteClose && --depth == 0) {
        const std::string_view inside = s.substr(2, i - 2);
        s.remove_prefix(i + 2);
        return inside;
      }
    }
    i += len;
  }
  return std::nullopt;
}

// 同行/窓 and 大/中/小 before 見出し; the level, or nothing when the rest is no heading word.
std::optional<AozoraHeadingLevel> TakeHeadingWord(std::string_view& s) {
  if (!Consume(s, kSameLine)) Consume(s, kWindow);
  AozoraHeadingLevel level = AozoraHeadingLevel::kMedium;
  if (Consume(s, kLarge)) level = AozoraHeadingLevel::kLarge;
  else if (Consume(s, kMedium)) level = AozoraHeadingLevel::kMedium;
  else if (Consume(s, kSmall)) level = AozoraHeadingLevel::kSmall;
  if (!Consume(s, kHeadingWord)) return std::nullopt;
  return level;
}

// Voiced form of a kana for ／″＼ (し → じ); the code unchanged when it has none.
std::uint16_t Voiced(std::uint16_t code) {
  static constexpr std::uint16_t kVoiceable[] = {
      0x82A9, 0x82AB, 0x82AD, 0x82AF, 0x82B1, 0x82B3, 0x82B5, 0x82B7, 0x82B9, 0x82BB,  // か…そ
      0x82BD, 0x82BF, 0x82C2, 0x82C4, 0x82C6, 0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9,  // た…ほ
      0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,  // カ…ソ
      0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A,  // タ…ホ
  };
  if (code == 0x8345) return 0x8394;  // ウ → ヴ
  for (const std::uint16_t v : kVoiceable)
    if (v == code) return static_cast<std::uint16_t>(code + 1);
  return code;
}

// Marks written as a reading to put emphasis dots beside the text, not to be spoken:
// ・ ヽ ○ ● ◎ △ ▲ ＊.
bool IsEmphasisDot(std::uint16_t code) {
  switch (code) {
    case 0x8145: case 0x8152: case 0x819B: case 0x819C: case 0x819D: case 0x81A2: case 0x81A3: case 0x8196:
      return true;
    default:
      return false;
  }
}

struct RubySpan {  // a reading in the output, and where the base text it replaced is kept
  std::size_t begin;
  std::size_t end;
  std::size_t baseAt;  // in Cleaner::bases_
  std::size_t baseLength;
};

// The clean-up of one text, in place: the output is written at w_ behind the input read at
// r_ in the same buffer. Every construct writes no more than it reads, so w_ never passes
// r_; what is read ahead of r_ (a note's inside, a closing bracket) is still input.
class Cleaner {
public:
  Cleaner(std::string& s, AozoraRuby ruby, int depth)
      : s_(s), ruby_(ruby), depth_(depth), classOf_(aozora::CodeClasses()) {}

  void Run();

  std::vector<AozoraGaiji> gaiji;
  std::vector<AozoraHeading> headings;

private:
  bool TopLevel() const { return depth_ == 0; }
  std::string_view In() const { return s_; }

  void Put(unsigned char b) { s_[w_++] = static_cast<char>(b); }
  void PutCode(std::uint16_t code) {
    if (code > 0xFF) Put(static_cast<unsigned char>(code >> 8));
    Put(static_cast<unsigned char>(code & 0xFF));
  }
  void Track(CharClass c, std::size_t at);
  void CopyPlain();
  void EmitCodePoint(char32_t first, char32_t second);
  void Append(const std::string& piece, const std::vector<AozoraGaiji>& pieceGaiji);

  void AtLineStart();
  void EndLine();
  void Truncate(std::size_t p);
  void Remap(std::size_t& pos, std::size_t from, std::size_t to, std::size_t shift) const;
  template <class Move>
  void MoveHeadingsPast(std::size_t p, Move&& move);

  struct Scripts {
    std::size_t chars = 0;
    bool kana = true;   // every character
    bool kanji = true;  // every character
    bool anyKanji = false;
    bool dots = true;   // every character an emphasis dot
  };
  Scripts ScriptsOf(std::size_t from, std::size_t to) const;
  void OpenRuby();
  void CloseRuby();
  void Repeat(bool voiced, std::size_t markLen);
  bool AccentBlock();
  std::size_t FindNoteEnd(std::size_t open);
  std::optional<std::string_view> TakeNote(std::size_t open);
  void Note(std::string_view content);
  void Gaiji(std::string_view content);
  void ForwardRuby(std::string_view base, std::string_view reading);
  void ReplaceWithReading(std::size_t begin, std::string_view reading, std::string_view base);
  void PopSpansAfter(std::size_t p);
  void Heading(AozoraHeadingLevel level, std::size_t begin);
  std::optional<std::string> CleanPiece(std::string_view piece, AozoraRuby ruby,
                                        std::vector<AozoraGaiji>* pieceGaiji) const;
  std::size_t MatchBack(std::string_view x) const;
  std::size_t LastCharsStart(std::size_t count, std::size_t floor) const;

  std::string& s_;
  const AozoraRuby ruby_;
  const int depth_;
  const CharClass* const classOf_;
  std::size_t r_ = 0;
  std::size_t w_ = 0;
  bool stopped_ = false;

  std::size_t textEnd_ = 0;              // where the text of the last line with any ends
  std::vector<std::size_t> textStarts_;  // where lines with text begin, while headings are open

  // State of the current line.
  std::size_t lineStart_ = 0;  // output offset where the line begins
  std::size_t pipe_ = kNone;   // output offset of a ｜ waiting for its 《
  std::size_t runStart_ = 0;   // the run of one script that ends at w_: a ruby's base
  CharClass runClass_ = CharClass::kOther;
  bool inReading_ = false;
  bool baseByRun_ = false;
  CharClass baseClass_ = CharClass::kOther;
  std::size_t baseStart_ = 0;
  std::size_t readingStart_ = 0;
  std::size_t rubyMark_ = kNone;  // ［＃ルビ付き］
  std::vector<RubySpan> spans_;
  std::string bases_;  // the bases of the line's spans, one after another
  aozora::OpenHeadings open_;
  std::vector<std::size_t> unclosed_;  // input offsets of ［ known to have no ］ on their line
  std::size_t unclosedNext_ = 0;
};

void Cleaner::Track(CharClass c, std::size_t at) {
  if (c == CharClass::kOther) { runClass_ = CharClass::kOther; return; }
  if (aozora::Joins(runClass_, c)) return;
  runClass_ = aozora::RunClassOf(c);
  runStart_ = at;
}

void Cleaner::EmitCodePoint(char32_t first, char32_t second) {
  if (first < 0x20 || first > 0x10FFFF || (first >= 0xD800 && first <= 0xDFFF)) return;
  const bool privateUse = first >= 0xE000 && first <= 0xF8FF;
  if (second == 0 && first <= 0xFFFF && !privateUse) {
    if (const std::uint16_t code = SjisCodeOf(static_cast<char16_t>(first))) {
      const std::size_t at = w_;
      PutCode(code);
      Track(code > 0xFF ? aozora::ClassOfSjis(code) : aozora::ClassOfAscii(static_cast<unsigned char>(code)), at);
      return;
    }
  }
  gaiji.push_back({w_, first, second});
  const std::size_t at = w_;
  PutCode(kGaijiMarkSjis);
  Track(aozora::ClassOfCodePoint(first), at);
}

// Writes a cleaned piece (from a note) at w_. It is never longer than the note it came
// from, which lies ahead of w_ and has been read.
void Cleaner::Append(const std::string& piece, const std::vector<AozoraGaiji>& pieceGaiji) {
  for (const AozoraGaiji& g : pieceGaiji) gaiji.push_back({w_ + g.offset, g.first, g.second});
  std::memcpy(&s_[w_], piece.data(), piece.size());
  w_ += piece.size();
}

// The explanation block and the colophon are found at line starts, and skipped.
void Cleaner::AtLineStart() {
  const std::string_view in = In();
  for (;;) {
    if (StartsWithAt(in, r_, kColophon) || StartsWithAt(in, r_, kColophonAscii)) {
      r_ = ColophonEnd(in, r_);
      continue;
    }
    if (!IsHyphenLine(in, r_)) return;
    const std::size_t title = NextLine(in, r_);
    if (!StartsWithAt(in, title, kExplanation)) return;
    std::size_t line = NextLine(in, title);
    while (line < in.size() && !IsHyphenLine(in, line)) line = NextLine(in, line);
    // Without its closing line the block is no block: the lines stay and are cleaned.
    if (line >= in.size()) return;
    r_ = NextLine(in, line);
  }
}

void Cleaner::EndLine() {
  // An unclosed 《 leaves its base and what followed it as text.
  inReading_ = false;
  pipe_ = kNone;
  rubyMark_ = kNone;
  runClass_ = CharClass::kOther;
  spans_.clear();
  bases_.clear();
  unclosed_.clear();
  unclosedNext_ = 0;
  // Headings opened by ［＃中見出し］ end with their line when left open.
  open_.EndLine([&](const aozora::OpenHeading& h) { Heading(h.level, h.begin); });
}

// A heading's line ends (of a ［＃ここから大見出し］ block) are no part of it. The output holds
// line ends only between lines, so where the lines with text begin and end says where the
// heading's text does, without a walk over blank lines that a hostile text makes as long as
// it likes, for every heading it leaves open.
void Cleaner::Heading(AozoraHeadingLevel level, std::size_t begin) {
  const std::size_t end = w_ > lineStart_ ? w_ : textEnd_;
  if (begin < lineStart_ && (s_[begin] == '\r' || s_[begin] == '\n')) {
    const auto next = std::upper_bound(textStarts_.begin(), textStarts_.end(), begin);
    begin = next != textStarts_.end() ? *next : lineStart_;
  }
  if (TopLevel() && begin < end) headings.push_back({level, begin, end});
}

// Drops the output from p on, with what refers to it.
void Cleaner::Truncate(std::size_t p) {
  w_ = p;
  while (!gaiji.empty() && gaiji.back().offset >= p) gaiji.pop_back();
  PopSpansAfter(p);
  const auto toP = [&](std::size_t) { return p; };
  MoveHeadingsPast(p, toP);
  open_.MovePast(p, toP);
  if (runStart_ > p) runStart_ = p;
  if (pipe_ != kNone && pipe_ > p) pipe_ = p;
  if (rubyMark_ != kNone && rubyMark_ > p) rubyMark_ = p;
}

// The headings found so far that reach past p, after the output past p changed: move gives
// each offset past p its new place. Their ends come in order (each was the end of the output
// when it was found, and the moves keep the order), so only those past p are looked at; one
// left empty stays empty whatever moves after, and goes now rather than be looked at again.
template <class Move>
void Cleaner::MoveHeadingsPast(std::size_t p, Move&& move) {
  std::size_t k = headings.size();
  for (; k > 0 && headings[k - 1].end > p; --k) {
    AozoraHeading& h = headings[k - 1];
    if (h.begin > p) h.begin = move(h.begin);
    h.end = move(h.end);
  }
  headings.erase(std::remove_if(headings.begin() + static_cast<std::ptrdiff_t>(k), headings.end(),
                                [](const AozoraHeading& h) { return h.begin >= h.end; }),
                 headings.end());
}

// An offset after output [from, to) was dropped and what followed moved down by shift.
void Cleaner::Remap(std::size_t& pos, std::size_t from, std::size_t to, std::size_t shift) const {
  if (pos == kNone || pos <= from) return;
  pos = pos < to ? from : pos - shift;
}

void Cleaner::OpenRuby() {
  baseByRun_ = pipe_ == kNone;
  baseClass_ = runClass_;
  baseStart_ = pipe_ != kNone ? pipe_ : (runClass_ != CharClass::kOther ? runStart_ : w_);
  readingStart_ = w_;
  inReading_ = true;
  pipe_ = kNone;
  runClass_ = CharClass::kOther;
}

void Cleaner::CloseRuby() {
  inReading_ = false;
  runClass_ = CharClass::kOther;
  const std::size_t bs = baseStart_, rs = readingStart_, re = w_;
  // No base (《 after punctuation or at a line start): the brackets were quotation marks.
  if (bs == rs) return;
  const Scripts reading = ScriptsOf(rs, re);
  // Over kana, only kana are a reading. The kana are already what is said: kanji over them
  // are what they stand for (めがね《眼鏡》, a reverse ruby), marks are emphasis, and the
  // kana are spoken once. Kanji after a run of kana may be 《…》 quoting a title instead,
  // which stays: a reverse ruby has no more kanji than the kana it stands over.
  const bool kanaBase = baseByRun_ ? baseClass_ == CharClass::kHiragana || baseClass_ == CharClass::kKatakana
                                   : ScriptsOf(bs, rs).kana;
  if (kanaBase && !reading.kana) {
    if (baseByRun_ && reading.anyKanji && !(reading.kanji && reading.chars <= ScriptsOf(bs, rs).chars)) return;
    Truncate(rs);
    return;
  }
  if (ruby_ == AozoraRuby::kBase || rs == re || reading.dots) { Truncate(rs); return; }

  PopSpansAfter(bs);
  const std::size_t baseAt = bases_.size();
  bases_.append(s_, bs, rs - bs);
  const std::size_t shift = rs - bs;
  std::memmove(&s_[bs], &s_[rs], re - rs);
  w_ = re - shift;
  std::size_t keep = gaiji.size();
  while (keep > 0 && gaiji[keep - 1].offset >= bs) --keep;
  auto firstMoved = std::remove_if(gaiji.begin() + static_cast<std::ptrdiff_t>(keep), gaiji.end(),
                                   [&](const AozoraGaiji& g) { return g.offset < rs; });
  gaiji.erase(firstMoved, gaiji.end());
  for (std::size_t k = keep; k < gaiji.size(); ++k) gaiji[k].offset -= shift;
  const auto remap = [&](std::size_t pos) {
    Remap(pos, bs, rs, shift);
    return pos;
  };
  MoveHeadingsPast(bs, remap);
  open_.MovePast(bs, remap);
  Remap(rubyMark_, bs, rs, shift);
  spans_.push_back({bs, w_, baseAt, shift});
}

// The scripts of output [from, to), a gaiji by the character it stands for.
Cleaner::Scripts Cleaner::ScriptsOf(std::size_t from, std::size_t to) const {
  Scripts scripts;
  std::size_t g = gaiji.size();
  while (g > 0 && gaiji[g - 1].offset >= from) --g;
  const std::string_view out(s_.data(), to);
  for (std::size_t i = from; i < to;) {
    const std::size_t len = aozora::CharLen(out, i);
    const std::uint16_t code = len == 2 ? aozora::CodeAt(out, i) : static_cast<unsigned char>(out[i]);
    CharClass c = classOf_[code];
    if (code == kGaijiMarkSjis && g < gaiji.size() && gaiji[g].offset == i) c = aozora::ClassOfCodePoint(gaiji[g++].first);
    ++scripts.chars;
    scripts.dots = scripts.dots && IsEmphasisDot(code);
    scripts.kana = scripts.kana && (c == CharClass::kHiragana || c == CharClass::kKatakana || c == CharClass::kLongVowel);
    scripts.kanji = scripts.kanji && c == CharClass::kKanji;
    scripts.anyKanji = scripts.anyKanji || c == CharClass::kKanji;
    i += len;
  }
  return scripts;
}

// Start of the last `count` characters before w_, not before floor (a character boundary).
// A run of bytes that can lead a double-byte character pairs up from its start, so its
// length's parity tells whether the byte before w_ is a trail.
std::size_t Cleaner::LastCharsStart(std::size_t count, std::size_t floor) const {
  std::size_t pos = w_;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s_[i]); };
  for (std::size_t c = 0; c < count && pos > floor; ++c) {
    std::size_t k = 0;
    while (pos - 1 - k > floor && IsSjisLead(byte(pos - 2 - k))) ++k;
    pos -= (k % 2 == 1 && IsSjisTrail(byte(pos - 1))) ? 2 : 1;
  }
  return pos;
}

// ／＼ and ／″＼: the kana before the mark once more. In a reading the whole reading so
// far is repeated (所々《ところ／″＼》 is ところどころ); in the text, the two characters
// before the mark (いろ／＼). What does not fit in the room the mark leaves is cut to
// two characters, so that the text never grows.
void Cleaner::Repeat(bool voiced, std::size_t markLen) {
  r_ += markLen;
  std::size_t from = inReading_ ? readingStart_ : LastCharsStart(2, lineStart_);
  if (w_ - from > r_ - w_) from = LastCharsStart(2, inReading_ ? readingStart_ : lineStart_);
  const std::size_t len = w_ - from;
  if (len == 0) return;
  std::memcpy(&s_[w_], &s_[from], len);
  if (voiced && aozora::CharLen(In(), w_) == 2) {
    const std::uint16_t code = Voiced(aozora::CodeAt(In(), w_));
    s_[w_] = static_cast<char>(code >> 8);
    s_[w_ + 1] = static_cast<char>(code & 0xFF);
  }
  const std::size_t n = gaiji.size();
  std::size_t k = n;
  while (k > 0 && gaiji[k - 1].offset >= from) --k;
  for (; k < n; ++k) gaiji.push_back({gaiji[k].offset + len, gaiji[k].first, gaiji[k].second});
  w_ += len;
}

// 〔…〕 holding accent notation (e' a` o^ u: …) becomes the accented letters without the
// brackets. A bracket pair holding anything but ASCII, or no accent, stays as it is.
bool Cleaner::AccentBlock() {
  const std::string_view in = In();
  std::size_t j = r_ + 2;
  while (j < in.size() && static_cast<unsigned char>(in[j]) >= 0x20 && static_cast<unsigned char>(in[j]) < 0x7F) ++j;
  if (!StartsWithAt(in, j, "\x81\x6C")) return false;
  std::u32string letters;
  if (!aozora::DecodeAccents(in.substr(r_ + 2, j - r_ - 2), letters)) return false;
  r_ = j + 2;
  for (const char32_t c : letters) {
    if (c < 0x80) {
      const std::size_t at = w_;
      Put(static_cast<unsigned char>(c));
      Track(aozora::ClassOfAscii(static_cast<unsigned char>(c)), at);
    } else {
      EmitCodePoint(c, 0);
    }
  }
  return true;
}

// The ］ that closes the ［ at `open` on its line, counting nested brackets; kNone when it
// is never closed. A failed search records every ［ it left open, so that a line full of
// unclosed brackets is still read once.
std::size_t Cleaner::FindNoteEnd(std::size_t open) {
  while (unclosedNext_ < unclosed_.size() && unclosed_[unclosedNext_] < open) ++unclosedNext_;
  if (unclosedNext_ < unclosed_.size() && unclosed_[unclosedNext_] == open) return kNone;
  const std::string_view in = In();
  const auto walk = [&](auto&& onOpen, auto&& onClose) {
    for (std::size_t i = open; i < in.size() && in[i] != '\r' && in[i] != '\n';) {
      const std::size_t len = aozora::CharLen(in, i);
      if (len == 2) {
        const std::uint16_t code = aozora::CodeAt(in, i);
        if (code == kNoteOpen) onOpen(i);
        else if (code == kNoteClose && onClose()) return i;
      }
      i += len;
    }
    return kNone;
  };
  std::size_t depth = 0;
  const std::size_t end = walk([&](std::size_t) { ++depth; }, [&] { return depth > 0 && --depth == 0; });
  if (end != kNone) return end;
  unclosed_.clear();
  unclosedNext_ = 0;
  walk([&](std::size_t i) { unclosed_.push_back(i); },
       [&] { if (!unclosed_.empty()) unclosed_.pop_back(); return false; });
  return kNone;
}

// The inside of the note whose ［ is at `open`, with r_ past its ］; nothing when the note
// is never closed.
std::optional<std::string_view> Cleaner::TakeNote(std::size_t open) {
  const std::size_t end = FindNoteEnd(open);
  if (end == kNone) return std::nullopt;
  r_ = end + 2;
  return In().substr(open + 4, end - open - 4);
}

std::optional<std::string> Cleaner::CleanPiece(std::string_view piece, AozoraRuby ruby,
                                               std::vector<AozoraGaiji>* pieceGaiji) const {
  std::string out(piece);
  if (depth_ + 1 > kMaxNesting) {
    if (out.find("\x81\x6D\x81\x94") != std::string::npos) return std::nullopt;
    return out;
  }
  Cleaner inner(out, ruby, depth_ + 1);
  inner.Run();
  if (pieceGaiji) *pieceGaiji = std::move(inner.gaiji);
  return out;
}

// Where the text x ends the current line's output, read with the bases of its rubies (the
// way a note quotes it); kNone when it does not.
std::size_t Cleaner::MatchBack(std::string_view x) const {
  if (x.empty()) return kNone;
  std::size_t pos = w_, i = x.size();
  std::size_t k = spans_.size();
  while (i > 0) {
    if (k > 0 && spans_[k - 1].end == pos) {
      const std::string_view base(bases_.data() + spans_[k - 1].baseAt, spans_[k - 1].baseLength);
      const std::size_t m = std::min(i, base.size());
      if (x.compare(i - m, m, base, base.size() - m, m) != 0) return kNone;
      i -= m;
      pos = spans_[k - 1].begin;
      --k;
      continue;
    }
    const std::size_t floor = k > 0 ? spans_[k - 1].end : lineStart_;
    if (pos == floor) return kNone;
    if (s_[pos - 1] != x[i - 1]) return kNone;
    --pos;
    --i;
    if (i == 0) {
      // A match that starts inside a character is none.
      std::size_t q = pos;
      while (q > floor && IsSjisLead(static_cast<unsigned char>(s_[q - 1]))) --q;
      if ((pos - q) % 2 != 0) return kNone;
    }
  }
  return pos;
}

// The base may be the output being replaced: it is kept before anything is written.
void Cleaner::ReplaceWithReading(std::size_t begin, std::string_view reading, std::string_view base) {
  std::vector<AozoraGaiji> readingGaiji;
  const std::optional<std::string> cleaned = CleanPiece(reading, AozoraRuby::kReading, &readingGaiji);
  if (!cleaned || cleaned->empty()) return;
  Truncate(begin);
  const std::size_t baseAt = bases_.size();
  bases_.append(base);
  Append(*cleaned, readingGaiji);
  runClass_ = CharClass::kOther;
  spans_.push_back({begin, w_, baseAt, base.size()});
}

void Cleaner::PopSpansAfter(std::size_t p) {
  while (!spans_.empty() && spans_.back().end > p) {
    bases_.resize(spans_.back().baseAt);
    spans_.pop_back();
  }
}

// ［＃「X」に「Y」のルビ］: Y is read in place of the X just before the note (not inside a
// reading, which has no ruby of its own).
void Cleaner::ForwardRuby(std::string_view base, std::string_view reading) {
  if (ruby_ != AozoraRuby::kReading || inReading_) return;
  std::optional<std::string> x = CleanPiece(base, AozoraRuby::kBase, nullptr);
  if (!x) return;
  const std::size_t begin = MatchBack(*x);
  if (begin == kNone) return;
  ReplaceWithReading(begin, reading, *x);
}

void Cleaner::Note(std::string_view content) {
  std::string_view rest = content;
  if (const auto quoted = TakeQuoted(rest)) {
    if (Consume(rest, kIs)) {  // 「X」は中見出し
      const auto level = TakeHeadingWord(rest);
      if (!level || !rest.empty()) return;
      const std::optional<std::string> x = CleanPiece(*quoted, AozoraRuby::kBase, nullptr);
      const std::size_t begin = x ? MatchBack(*x) : kNone;
      Heading(*level, begin != kNone ? begin : lineStart_);
      return;
    }
    if (Consume(rest, kOn)) {  // 「X」に「Y」のルビ
      const auto reading = TakeQuoted(rest);
      if (reading && rest == kRubyWord) ForwardRuby(*quoted, *reading);
      return;
    }
    if (rest == kRubyEnd && rubyMark_ != kNone) {  // ［＃ルビ付き］X［＃「Y」のルビ付き終わり］
      if (ruby_ == AozoraRuby::kReading && !inReading_)
        ReplaceWithReading(rubyMark_, *quoted, std::string_view(s_).substr(rubyMark_, w_ - rubyMark_));
      rubyMark_ = kNone;
    }
    return;
  }
  if (rest == kRubyStart) { if (!inReading_) rubyMark_ = w_; return; }
  if (rest == kTextEnd && TopLevel() && !inReading_) { stopped_ = true; return; }
  const bool blockStart = Consume(rest, kBlockStart);
  const bool blockEnd = !blockStart && Consume(rest, kBlockEnd);
  const auto level = TakeHeadingWord(rest);
  if (!level) return;
  const bool end = Consume(rest, kEndWord);
  if (!rest.empty() || (blockStart && end) || (blockEnd && !end)) return;
  if (!end) { open_.Open(*level, w_, blockStart); return; }
  if (open_.Empty()) return;
  Heading(open_.Last().level, open_.Last().begin);
  open_.CloseLast();
}

// ※［＃…］: the character the note names, or its reading, or nothing.
void Cleaner::Gaiji(std::string_view content) {
  const aozora::GaijiNote note = aozora::ParseGaijiNote(content);
  if (note.first != 0) { EmitCodePoint(note.first, note.second); return; }
  if (note.reading.empty()) return;
  std::vector<AozoraGaiji> readingGaiji;
  const std::optional<std::string> cleaned = CleanPiece(note.reading, ruby_, &readingGaiji);
  if (!cleaned) return;
  const std::size_t at = w_;
  Append(*cleaned, readingGaiji);
  if (w_ > at) Track(CharClass::kKanji, at);
}

// The characters that the notation begins with: ｜ 《 》 ［ ※ ／ 〔, and the gaiji mark.
bool MayBeNotation(unsigned char lead, unsigned char trail) {
  if (lead == 0x81) {
    switch (trail) {
      case 0x62: case 0x73: case 0x74: case 0x6D: case 0xA6: case 0x5E: case 0x6B: return true;
      default: return false;
    }
  }
  return lead == 0xF0 && trail == 0x40;
}

// What the copy loop needs of a character, in one look-up: its script, whether it takes two
// bytes, or that the run of plain text ends there (a line end, a lead byte without its
// trail, the start of notation). Indexed by the character's first two bytes as one
// little-endian number, so that the loop reads them with one load: the first byte is the
// low one, and whether it is a lead byte decides which meaning the entry has. A single
// byte's entry is the same whatever byte follows it. Recognition steps over a text with
// the same table, and looks closer where kRecognitionLooks says.
constexpr std::uint8_t kPlainEnds = 0x80;
constexpr std::uint8_t kDoubleByte = 0x40;
constexpr std::uint8_t kRecognitionLooks = 0x08;  // a line end, 【 ［ ｜ 《
constexpr unsigned kSteps = 0x80;  // the entries that do not end the run

// The run of one script after a character, without a branch: Japanese text changes script
// every few characters, which a branch would guess wrong. Nor through a table indexed by
// the run, whose load would hold up every next character: the runs after a character are
// the bytes of one word, next[step], the one for each run before it at that run's place,
// picked by a shift. A run is kept as its place, its class times 8, and a byte of
// next[step] is the next run's place, with kRunStarts when the character starts that run:
// above the six bits a shift of a 64-bit word uses, so the byte shifted down is the next
// shift as it is, and the loop's chain from one character to the next is that one shift.
constexpr unsigned kRunStarts = 0x40;
constexpr unsigned kRunPlace = 63;
constexpr unsigned kClasses = 8;
static_assert(static_cast<unsigned>(CharClass::kLongVowel) < kClasses, "a class is a byte of a word");

struct PlainSteps {
  std::uint8_t of[65536];
  std::uint64_t next[kSteps];
  std::uint64_t same[kSteps];  // inside a reading, where no base is looked for
  PlainSteps() {
    const CharClass* const classOf = aozora::CodeClasses();
    for (unsigned x = 0; x < 65536; ++x) {
      const auto first = static_cast<unsigned char>(x & 0xFF), second = static_cast<unsigned char>(x >> 8);
      unsigned step;
      if (!IsSjisLead(first)) {
        const bool ends = first == '\r' || first == '\n';
        step = ends ? kPlainEnds | kRecognitionLooks : static_cast<unsigned>(classOf[first]);
      } else if (!IsSjisTrail(second)) {
        step = kPlainEnds;  // a lead byte alone, a character of one byte
      } else {
        const std::uint16_t code = aozora::Sjis(first, second);
        step = kDoubleByte | (MayBeNotation(first, second) ? kPlainEnds : static_cast<unsigned>(classOf[code]));
        if (code == 0x8179 || code == kNoteOpen || code == kPipe || code == kRubyOpen) step |= kRecognitionLooks;
      }
      of[x] = static_cast<std::uint8_t>(step);
    }
    for (unsigned step = 0; step < kSteps; ++step) {
      const auto c = static_cast<CharClass>(step % kClasses);
      next[step] = same[step] = 0;
      for (unsigned run = 0; run < kClasses; ++run) {
        std::uint64_t after = run * 8;
        if (c == CharClass::kOther) after = 0;
        else if (!aozora::Joins(static_cast<CharClass>(run), c))
          after = static_cast<unsigned>(aozora::RunClassOf(c)) * 8 | kRunStarts;
        next[step] |= after << (run * 8);
        same[step] |= std::uint64_t{run * 8} << (run * 8);
      }
    }
  }
};

const PlainSteps& Steps() {
  static const PlainSteps steps;
  return steps;
}

// Copies the run of characters that are no notation, no line end and no stray lead byte,
// as most of a text is, following the scripts for a ruby's base: one look-up a character
// for what it is and one for the run after it. The state is in locals, which the compiler
// keeps in registers. The ruby's own marks ｜《》, every few characters of a text that has
// rubies, are taken here too, as Run would take them, without going back to it.
void Cleaner::CopyPlain() {
  const PlainSteps& steps = Steps();
  if (s_.empty()) return;
  unsigned char* const p = reinterpret_cast<unsigned char*>(s_.data());
  // The last byte: a character read before it has both its bytes in the text.
  const unsigned char* const last = p + s_.size() - 1;
  for (;;) {
    const unsigned char* in = p + r_;
    unsigned char* out = p + w_;
    unsigned char* runStart = p + runStart_;
    unsigned run = static_cast<unsigned>(runClass_) * 8;
    // Inside a reading the scripts do not matter: no base is looked for there.
    const std::uint64_t* const next = inReading_ ? steps.same : steps.next;
    const auto follow = [&](unsigned step) {
      run = static_cast<unsigned>(next[step] >> (run & kRunPlace));
      runStart = (run & kRunStarts) ? out : runStart;
    };
    // The length is a branch, not arithmetic: it is nearly always guessed right (Japanese
    // text is mostly double-byte characters), and a guess lets the next character be read
    // before this one is decoded.
    while (in < last) {
      const unsigned first = in[0], second = in[1];
      const unsigned step = steps.of[first | second << 8];
      if (step & kPlainEnds) break;
      follow(step);
      if (step & kDoubleByte) {
        out[0] = static_cast<unsigned char>(first);
        out[1] = static_cast<unsigned char>(second);
        out += 2;
        in += 2;
      } else {
        *out++ = static_cast<unsigned char>(first);
        ++in;
      }
    }
    if (in == last && !IsSjisLead(*in)) {  // a last single byte
      const unsigned step = steps.of[*in];
      if (!(step & kPlainEnds)) {
        follow(step);
        *out++ = *in++;
      }
    }
    r_ = static_cast<std::size_t>(in - p);
    w_ = static_cast<std::size_t>(out - p);
    runStart_ = static_cast<std::size_t>(runStart - p);
    runClass_ = static_cast<CharClass>((run & kRunPlace) / 8);
    if (in >= last) return;
    switch (Sjis(in[0], in[1])) {  // in is at a character's start
      case kPipe:
        if (!inReading_) pipe_ = w_;  // a reading has no ruby of its own
        r_ += 2;
        break;
      case kRubyOpen:
        if (!inReading_) OpenRuby();
        r_ += 2;
        break;
      case kRubyClose:
        r_ += 2;
        if (inReading_) CloseRuby();
        break;
      default:
        return;
    }
  }
}

void Cleaner::Run() {
  const std::size_t n = s_.size();
  bool lineStart = true;
  while (r_ < n && !stopped_) {
    if (lineStart) {
      lineStart = false;
      if (TopLevel()) AtLineStart();
      if (r_ >= n) break;
    }
    CopyPlain();
    if (r_ >= n) break;
    const auto b = static_cast<unsigned char>(s_[r_]);
    if (b == '\r' || b == '\n') {
      EndLine();
      if (w_ > lineStart_) {
        textEnd_ = w_;
        // Only a heading open now can begin before this line and need its start.
        if (!open_.Empty()) textStarts_.push_back(lineStart_);
      }
      s_[w_++] = s_[r_++];
      if (b == '\r' && r_ < n && s_[r_] == '\n') s_[w_++] = s_[r_++];
      lineStart_ = w_;
      lineStart = true;
      continue;
    }
    if (b < 0x80 || !IsSjisLead(b) || r_ + 1 >= n || !IsSjisTrail(static_cast<unsigned char>(s_[r_ + 1]))) {
      Track(b < 0x80 ? aozora::ClassOfAscii(b) : (b >= 0xA1 && b <= 0xDF ? CharClass::kKatakana : CharClass::kOther), w_);
      // A lead byte without its trail would pair up with whatever the clean-up writes
      // after it, and swallow it: it becomes a space.
      s_[w_++] = IsSjisLead(b) ? ' ' : s_[r_];
      ++r_;
      continue;
    }
    const std::uint16_t code = Sjis(b, static_cast<unsigned char>(s_[r_ + 1]));
    const std::string_view in = In();
    switch (code) {  // ｜《》 are taken by CopyPlain
      case kNoteOpen:
        if (r_ + 3 < n && aozora::CodeAt(in, r_ + 2) == kSharp) {
          if (const auto content = TakeNote(r_)) Note(*content);
          else r_ += 4;  // an unclosed ［＃ is dropped, not what follows
          continue;
        }
        break;
      case kKome:
        if (r_ + 5 < n && aozora::CodeAt(in, r_ + 2) == kNoteOpen && aozora::CodeAt(in, r_ + 4) == kSharp) {
          if (const auto content = TakeNote(r_ + 2)) { Gaiji(*content); continue; }
        }
        break;
      case kRepeatTop:
        if (r_ + 3 < n && aozora::CodeAt(in, r_ + 2) == kRepeatEnd) { Repeat(false, 4); continue; }
        if (r_ + 5 < n && aozora::CodeAt(in, r_ + 2) == kVoicedMark && aozora::CodeAt(in, r_ + 4) == kRepeatEnd) {
          Repeat(true, 6);
          continue;
        }
        break;
      case kAccentOpen:
        if (AccentBlock()) continue;
        break;
      case kGaijiMarkSjis:
        gaiji.push_back({w_, kGaijiMark, 0});
        break;
      default:
        break;
    }
    Track(aozora::ClassOfSjis(code), w_);
    s_[w_++] = s_[r_++];
    s_[w_++] = s_[r_++];
  }
  EndLine();
  open_.CloseAll([&](const aozora::OpenHeading& h) { Heading(h.level, h.begin); });
  s_.resize(w_);
  // A reading that replaced text after a heading was recorded can leave it empty.
  headings.erase(std::remove_if(headings.begin(), headings.end(),
                                [](const AozoraHeading& h) { return h.begin >= h.end; }),
                 headings.end());
  std::stable_sort(headings.begin(), headings.end(),
                   [](const AozoraHeading& a, const AozoraHeading& b) { return a.begin < b.begin; });
}

}  // namespace

bool IsAozoraText(std::string_view s) {
  std::size_t rubyLike = 0, otherBrackets = 0;
  std::size_t noNoteCloseBefore = 0, noRubyCloseBefore = 0, insideBrackets = 0;
  std::size_t lineStart = 0, previous = kNone;  // where the line and the character before begin
  bool pipe = false;
  const auto* const p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  // Most texts hold none of the notation and are read to their end: the loop only steps
  // over characters, one look-up each, and looks closer at a few.
  const PlainSteps& steps = Steps();
  for (std::size_t i = 0; i < n;) {
    // The length a branch, as in the copy loop: nearly always guessed right, it lets the next
    // character be read before this one's entry arrives.
    for (unsigned step; i + 1 < n && !((step = steps.of[p[i] | p[i + 1] << 8]) & kRecognitionLooks);) {
      previous = i;
      if (__builtin_expect_with_probability(step & kDoubleByte, kDoubleByte, 0.99)) i += 2;
      else ++i;
    }
    if (i >= n) break;
    const unsigned char b = p[i];
    if (b < 0x80 || !IsSjisLead(b) || i + 1 >= n || !IsSjisTrail(p[i + 1])) {
      if (b == '\r' || b == '\n') { lineStart = i + 1; pipe = false; previous = kNone; }
      else previous = i;
      ++i;
      continue;
    }
    if (b == 0x81) {
      const std::uint16_t code = Sjis(b, p[i + 1]);
      if (code == 0x8179 && i == lineStart && StartsWithAt(s, i, kExplanation)) return true;  // 【
      if (code == kNoteOpen && i >= noNoteCloseBefore && StartsWithAt(s, i + 2, "\x81\x94")) {
        std::size_t lineEnd = 0;
        if (FindOnLine(s, i + 4, kNoteClose, &lineEnd) != kNone) return true;
        noNoteCloseBefore = lineEnd;
      } else if (code == kPipe) {
        pipe = true;
      } else if (code == kRubyOpen && i >= noRubyCloseBefore && i >= insideBrackets) {
        std::size_t lineEnd = 0;
        const std::size_t close = FindOnLine(s, i + 2, kRubyClose, &lineEnd);
        if (close == kNone) {
          noRubyCloseBefore = lineEnd;
        } else {
          if (pipe) return true;
          insideBrackets = close;
          bool kana = close > i + 2;
          for (std::size_t k = i + 2; k < close && kana; k += aozora::CharLen(s, k)) {
            const CharClass c = aozora::CharLen(s, k) == 2 ? aozora::ClassOfSjis(aozora::CodeAt(s, k)) : CharClass::kOther;
            kana = c == CharClass::kHiragana || c == CharClass::kKatakana || c == CharClass::kLongVowel;
          }
          const bool afterKanji = previous != kNone && i - previous == 2 &&
                                  aozora::ClassOfSjis(aozora::CodeAt(s, previous)) == CharClass::kKanji;
          if (afterKanji && kana) ++rubyLike;
          else ++otherBrackets;
        }
      }
    }
    previous = i;
    i += 2;
  }
  return rubyLike > 0 && rubyLike > otherBrackets;
}

AozoraText CleanAozoraText(std::string sjis, AozoraRuby ruby) {
  Cleaner cleaner(sjis, ruby, 0);
  cleaner.Run();
  return {std::move(sjis), std::move(cleaner.gaiji), std::move(cleaner.headings)};
}

AozoraText CleanAozoraText(CarriedText text, AozoraRuby ruby) {
  if (text.carried.empty()) return CleanAozoraText(std::move(text.sjis), ruby);
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view sjis = text.sjis;
  std::string spelled;
  spelled.reserve(sjis.size() + text.carried.size() * 20);
  std::size_t from = 0;
  for (const CarriedChar& c : text.carried) {
    spelled.append(sjis.substr(from, c.offset - from));
    from = c.offset + 2;
    // The source's own U+E000 is the mark the clean-up gives an entry of its own.
    if (c.first == kGaijiMark && c.second == 0) {
      spelled.append(sjis.substr(c.offset, 2));
      continue;
    }
    for (const char32_t part : {c.first, c.second}) {
      if (part == 0) continue;
      spelled += "\x81\xA6\x81\x6D\x81\x94U+";  // ※［＃U+
      int digits = 4;
      while (digits < 6 && (part >> (4 * digits)) != 0) ++digits;
      for (int k = digits; k-- > 0;) spelled.push_back(kHex[(part >> (4 * k)) & 0xF]);
      spelled += "\x81\x6E";  // ］
    }
  }
  spelled.append(sjis.substr(from));
  std::string().swap(text.sjis);
  return CleanAozoraText(std::move(spelled), ruby);
}

JisX0213Char JisX0213ToUnicode(int plane, int row, int cell) {
  return aozora::JisX0213(plane, row, cell);
}

}  // namespace text
