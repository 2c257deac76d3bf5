#include "rtf_to_text.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "text_encoding.h"

namespace text {
namespace {

// The upper half of Windows code page 1252; the lower half and 0xA0-0xFF are Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int CodePageOfCharset(std::int64_t charset, int ansi) {
  switch (charset) {
    case 128: return kCodeShiftJis;
    case 0: return 1252;
    default: return ansi;
  }
}

struct GroupState {
  bool skip = false;
  int uc = 1;
  int codePage = 1252;
  bool fontTable = false;
};

class Converter {
public:
  explicit Converter(std::string_view rtf) : s_(rtf) {}

  std::u16string Run() {
    std::vector<GroupState> stack;
    GroupState cur;
    bool groupStart = false;  // the next token is the first of a group
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '{') {
        Flush(cur);
        stack.push_back(cur);
        ++i_;
        groupStart = true;
        if (cur.fontTable) fontNumber_ = -1;
        continue;
      }
      if (c == '}') {
        Flush(cur);
        ++i_;
        if (cur.fontTable && fontNumber_ >= 0 && !stack.empty() && stack.back().fontTable)
          fonts_[fontNumber_] = fontCharset_;
        if (stack.empty()) break;
        cur = stack.back();
        stack.pop_back();
        skipFallback_ = 0;
        if (stack.empty()) break;  // the document's own group has closed
        groupStart = false;
        continue;
      }
      if (c == '\\') {
        ControlWord(cur, groupStart);
        groupStart = false;
        continue;
      }
      groupStart = false;
      ++i_;
      if (c == '\r' || c == '\n') continue;
      if (cur.skip) continue;
      if (skipFallback_ > 0) { --skipFallback_; continue; }
      Literal(cur, c);
    }
    Flush(cur);
    if (out_.size() >= 2 && out_.compare(out_.size() - 2, 2, u"\r\n") == 0) out_.resize(out_.size() - 2);
    return std::move(out_);
  }

private:
  // Bytes from \'hh or raw 8-bit text wait here so a double-byte character split over two
  // escapes is decoded whole.
  void Flush(const GroupState& g) {
    if (pending_.empty()) return;
    if (g.codePage == kCodeShiftJis) {
      out_ += SjisToUtf16(pending_);
    } else {
      for (const char b : pending_) {
        const auto u = static_cast<unsigned char>(b);
        out_.push_back(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : static_cast<char16_t>(u));
      }
    }
    pending_.clear();
    pendingLead_ = false;
  }

  // One byte of the text itself. A byte of 0x80 or above waits with the escaped bytes; so
  // does an ASCII byte that completes a double-byte character whose lead was escaped:
  // writers escape only the bytes of 0x80 and above, so シ comes as \'83V.
  void Literal(const GroupState& g, char c) {
    if (static_cast<unsigned char>(c) >= 0x80 || (g.codePage == kCodeShiftJis && pendingLead_)) {
      Pend(c);
      return;
    }
    Flush(g);
    out_.push_back(static_cast<char16_t>(c));
  }

  // Keeps pendingLead_: whether the waiting bytes end in a Shift_JIS lead byte still
  // without its trail, paired as SjisToUtf16 pairs them.
  void Pend(char c) {
    const auto b = static_cast<unsigned char>(c);
    pendingLead_ = pendingLead_ && IsSjisTrail(b) ? false : IsSjisLead(b);
    pending_.push_back(c);
  }

  void Emit(GroupState& g, std::u16string_view t) {
    if (g.skip) return;
    if (skipFallback_ > 0) { --skipFallback_; return; }
    Flush(g);
    out_ += t;
  }

  void ControlWord(GroupState& g, bool groupStart) {
    ++i_;  // the backslash
    if (i_ >= s_.size()) return;
    const char c = s_[i_];
    if (!IsLetter(c)) {
      ++i_;
      switch (c) {
        case '\\': case '{': case '}':
          // Escaped, but text all the same: \'95\\ is 表, whose trail byte is a backslash.
          if (g.skip) return;
          if (skipFallback_ > 0) { --skipFallback_; return; }
          Literal(g, c);
          return;
        case '\'': {
          int value = 0, digits = 0;
          while (digits < 2 && i_ < s_.size() && HexValue(s_[i_]) >= 0) value = value * 16 + HexValue(s_[i_++]), ++digits;
          if (g.skip) return;
          if (skipFallback_ > 0) { --skipFallback_; return; }
          Pend(static_cast<char>(value));
          return;
        }
        case '*': if (groupStart) g.skip = true; return;
        case '~': Emit(g, u"\u00A0"); return;
        case '_': Emit(g, u"-"); return;
        case '-': return;
        case '\r': case '\n': Emit(g, u"\r\n"); return;
        default: return;
      }
    }
    const std::size_t start = i_;
    while (i_ < s_.size() && IsLetter(s_[i_]) && i_ - start < 32) ++i_;
    const std::string_view word = s_.substr(start, i_ - start);
    bool hasParam = false;
    // Ten digits need more than 32 bits, and long has 32 in the i686 release (and on Windows
    // in both widths): it wrapped, so a \bin of 2^32 + 1 bytes skipped one.
    std::int64_t param = 0;
    bool negative = false;
    if (i_ < s_.size() && s_[i_] == '-') { negative = true; ++i_; }
    std::size_t digits = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      if (digits < 10) param = param * 10 + (s_[i_] - '0');
      ++digits;
      ++i_;
    }
    hasParam = digits > 0;
    if (negative) param = -param;
    if (i_ < s_.size() && s_[i_] == ' ') ++i_;
    Word(g, word, hasParam, param, groupStart);
  }

  void Word(GroupState& g, std::string_view w, bool hasParam, std::int64_t param, bool groupStart) {
    if (w == "bin") {  // binary data follows: never text
      Flush(g);
      const std::uint64_t n = hasParam && param > 0 ? static_cast<std::uint64_t>(param) : 0;
      // Compared in 64 bits: a 32-bit size_t would cut the count before the comparison.
      i_ = n > s_.size() - i_ ? s_.size() : i_ + static_cast<std::size_t>(n);
      return;
    }
    if (g.fontTable) {
      if (w == "f" && hasParam) fontNumber_ = param;
      else if (w == "fcharset" && hasParam) fontCharset_ = CodePageOfCharset(param, ansiCodePage_);
      return;
    }
    if (w == "fonttbl") { g.fontTable = true; g.skip = true; fontNumber_ = -1; return; }
    if (groupStart && IsSkippedDestination(w)) { g.skip = true; return; }
    if (w == "ansicpg" && hasParam) { ansiCodePage_ = param == kCodeShiftJis ? kCodeShiftJis : 1252; g.codePage = ansiCodePage_; return; }
    if (w == "deff" && hasParam) { defaultFont_ = param; return; }
    if (w == "uc" && hasParam) { g.uc = param < 0 ? 0 : static_cast<int>(param > 16 ? 16 : param); return; }
    if (w == "u" && hasParam) {
      const char16_t t[1] = {static_cast<char16_t>(param < 0 ? param + 65536 : param)};
      if (g.skip) return;
      if (skipFallback_ > 0) { --skipFallback_; return; }
      Flush(g);
      out_.append(t, 1);
      skipFallback_ = g.uc;
      return;
    }
    if (w == "f" && hasParam) { Flush(g); g.codePage = FontCodePage(param); return; }
    if (w == "plain") { Flush(g); g.codePage = FontCodePage(defaultFont_); return; }
    if (w == "par" || w == "sect" || w == "row" || w == "nestrow") { Emit(g, u"\r\n"); return; }
    if (w == "line") { Emit(g, u" "); return; }
    if (w == "tab" || w == "cell" || w == "nestcell") { Emit(g, u"\t"); return; }
    if (w == "emdash") { Emit(g, u"\u2014"); return; }
    if (w == "endash") { Emit(g, u"\u2013"); return; }
    if (w == "bullet") { Emit(g, u"\u2022"); return; }
    if (w == "lquote") { Emit(g, u"\u2018"); return; }
    if (w == "rquote") { Emit(g, u"\u2019"); return; }
    if (w == "ldblquote") { Emit(g, u"\u201C"); return; }
    if (w == "rdblquote") { Emit(g, u"\u201D"); return; }
    if (w == "emspace" || w == "enspace" || w == "qmspace") { Emit(g, u" "); return; }
    // Any other word is formatting. As a \uc fallback it still counts as one character.
    if (skipFallback_ > 0 && !g.skip) --skipFallback_;
  }

  int FontCodePage(std::int64_t font) const {
    const auto it = fonts_.find(font);
    return it == fonts_.end() ? ansiCodePage_ : it->second;
  }

  static bool IsSkippedDestination(std::string_view w) {
    static constexpr std::string_view kSkipped[] = {
        "colortbl", "stylesheet", "info", "pict", "object", "objdata", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst",
        "themedata", "colorschememapping", "datastore", "latentstyles", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "shpinst", "shppict",
        "nonshppict", "template", "revtbl", "annotation", "atnid", "atnauthor", "txe", "xe",
        "tc", "private", "pgdsctbl", "filetbl", "userprops", "mmathPr", "ftnsep", "ftnsepc",
        "ftncn", "aftnsep", "aftnsepc", "aftncn", "pntxta", "pntxtb", "bkmkstart", "bkmkend",
        "field" /* handled below: not skipped */};
    for (const std::string_view k : kSkipped)
      if (w == k) return w != "field";
    return false;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::u16string out_;
  std::string pending_;
  bool pendingLead_ = false;
  int skipFallback_ = 0;
  int ansiCodePage_ = 1252;
  std::int64_t defaultFont_ = 0;
  std::int64_t fontNumber_ = -1;
  int fontCharset_ = 1252;
  std::map<std::int64_t, int> fonts_;
};

}  // namespace

bool IsRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

std::string RtfToText(std::string_view rtf) { return Utf16ToSjis(Converter(rtf).Run()); }

CarriedText RtfToCarriedText(std::string_view rtf) { return Utf16ToCarried(Converter(rtf).Run()); }

}  // namespace text
