#include "daisy_book.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

namespace recording::daisy {
namespace {

constexpr int kDeepestLevel = 6;
// How far a clip may start from where the last one of its file ended (or from 0, or end from the
// file's length) before it counts as a gap or an overlap: the job measures each end on its own,
// and rounding either to the millisecond can move it by one.
constexpr std::int64_t kToleranceMs = 1;

std::string Padded(std::size_t number, int width) {
  std::string digits = std::to_string(number);
  const auto wanted = static_cast<std::size_t>(width);
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
  return digits;
}

// "12.345"
std::string SecondsText(std::int64_t ms) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buffer;
}

std::string Clock(std::int64_t wholeSeconds) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(wholeSeconds / 3600),
                static_cast<long long>(wholeSeconds / 60 % 60), static_cast<long long>(wholeSeconds % 60));
  return buffer;
}

// "hh:mm:ss.mmm", a SMIL full clock value: the SMIL files' own times keep their milliseconds so
// that ncc:totalElapsedTime of one file is exactly the sum of those before it.
std::string ClockMs(std::int64_t ms) {
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(ms % 1000));
  return Clock(ms / 1000) + fraction;
}

std::string ClockRounded(std::int64_t ms) { return Clock((ms + 500) / 1000); }

// Decodes one UTF-8 sequence at `i`; returns its length, or 0 for a malformed one (overlong
// forms, surrogates and values past U+10FFFF included, which no XML parser accepts).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t length;
  char32_t value, least;
  if (b0 < 0x80) { *cp = b0; return 1; }
  if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; value = b0 & 0x1Fu; least = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; value = b0 & 0x0Fu; least = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; value = b0 & 0x07u; least = 0x10000; }
  else return 0;
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return length;
}

// The characters XML 1.0 allows at all. The others (most C0 controls, U+FFFE, U+FFFF) make a
// parser refuse the whole file, and a player with it the whole book.
bool XmlAllows(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The text as XML character data or an attribute value: markup characters escaped, characters
// XML forbids and malformed UTF-8 dropped. The same escaping serves both places, so a quote in
// a title cannot end the attribute of a meta element.
std::string Xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, &c);
    if (length == 0) { ++i; continue; }
    if (XmlAllows(c)) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;  // older players read ncc.html as HTML 4, which lacks &apos;
        default: out.append(text.substr(i, length));
      }
    }
    i += length;
  }
  return out;
}

bool HasVisibleText(std::string_view text) {
  const std::string kept = Xml(text);
  return kept.find_first_not_of(" \t\r\n") != std::string::npos;
}

bool IsDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  const int year = std::stoi(d.substr(0, 4)), month = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= days[month - 1];
}

// Lower-case 8.3 names with a DAISY 2.02 audio type: older players and memory cards read
// nothing else dependably.
bool IsAudioName(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 8) return false;
  const std::string extension = name.substr(dot + 1);
  if (extension != "mp3" && extension != "wav") return false;
  return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

std::string SmilName(std::size_t section) { return "s" + Padded(section + 1, 4) + ".smil"; }

// A sentence with its clip in whole milliseconds, after the checks.
struct TimedClip {
  std::string file;
  std::int64_t begin = 0, end = 0;
};

struct Plan {
  std::vector<std::vector<TimedClip>> clips;  // per section, per sentence
  std::vector<std::int64_t> sectionMs;
  std::int64_t totalMs = 0;
  int depth = 1;
};

std::string Where(std::size_t section, std::size_t sentence) {
  return "section " + std::to_string(section + 1) + ", sentence " + std::to_string(sentence + 1);
}

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

bool CheckInfo(const BookInfo& info, std::string* error) {
  const std::pair<const std::string*, const char*> required[] = {{&info.title, "title"},
                                                                 {&info.identifier, "identifier"},
                                                                 {&info.publisher, "publisher"},
                                                                 {&info.generator, "generator"}};
  for (const auto& [value, what] : required)
    if (!HasVisibleText(*value)) return Fail(error, std::string("the book has no ") + what);
  if (!IsDate(info.date)) return Fail(error, "the date \"" + info.date + "\" is not a yyyy-mm-dd date");
  return true;
}

bool CheckLevels(const std::vector<Section>& sections, std::string* error) {
  if (sections.empty()) return Fail(error, "the book has no section, not even its title");
  if (sections[0].level != 1) return Fail(error, "the title (section 1) is not at level 1");
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const int level = sections[i].level;
    if (level < 1 || level > kDeepestLevel)
      return Fail(error, "section " + std::to_string(i + 1) + " is at level " + std::to_string(level) +
                             ", outside 1 to 6");
    if (i > 0 && level > sections[i - 1].level + 1)
      return Fail(error, "section " + std::to_string(i + 1) + " is at level " + std::to_string(level) +
                             " after a section at level " + std::to_string(sections[i - 1].level));
    if (!HasVisibleText(sections[i].heading))
      return Fail(error, "section " + std::to_string(i + 1) + " has no heading text");
    if (sections[i].sentences.empty())
      return Fail(error, "section " + std::to_string(i + 1) + " has no sentence to speak at its heading");
  }
  return true;
}

// Checks that the clips of each file tile it, in book order, and fixes their times to whole
// milliseconds that do.
bool PlanTimes(const std::vector<Section>& sections, const std::vector<AudioFile>& audio, Plan* plan,
               std::string* error) {
  struct FileState {
    std::int64_t length = 0, end = 0;
    bool used = false;
    std::size_t lastSection = 0, lastSentence = 0;
  };
  std::map<std::string, FileState> files;
  for (const AudioFile& file : audio) {
    if (!IsAudioName(file.name))
      return Fail(error, "the audio file name \"" + file.name + "\" is not a lower-case 8.3 .mp3 or .wav name");
    if (!std::isfinite(file.seconds) || Milliseconds(file.seconds) <= 0)
      return Fail(error, "the audio file " + file.name + " has no length");
    if (!files.emplace(file.name, FileState{Milliseconds(file.seconds)}).second)
      return Fail(error, "the audio file " + file.name + " is listed twice");
  }
  plan->clips.assign(sections.size(), {});
  for (std::size_t s = 0; s < sections.size(); ++s) {
    for (std::size_t k = 0; k < sections[s].sentences.size(); ++k) {
      const Clip& clip = sections[s].sentences[k].clip;
      const auto found = files.find(clip.audioFile);
      if (found == files.end())
        return Fail(error, Where(s, k) + " names the audio file \"" + clip.audioFile +
                               "\", which the book does not have");
      FileState& file = found->second;
      if (!std::isfinite(clip.begin) || !std::isfinite(clip.end))
        return Fail(error, Where(s, k) + " has a time that is not a number");
      const std::int64_t begin = Milliseconds(clip.begin), end = Milliseconds(clip.end);
      if (std::llabs(begin - file.end) > kToleranceMs)
        return Fail(error, Where(s, k) + " begins at " + SecondsText(begin) + " s in " + clip.audioFile + ", where " +
                               (file.used ? "the clip before it ended at " : "the file begins at ") +
                               SecondsText(file.end) + " s");
      if (end > file.length + kToleranceMs)
        return Fail(error, Where(s, k) + " ends at " + SecondsText(end) + " s, past the end of " + clip.audioFile +
                               " at " + SecondsText(file.length) + " s");
      const std::int64_t fixedEnd = std::min(end, file.length);
      if (fixedEnd <= file.end) return Fail(error, Where(s, k) + " has no length");
      plan->clips[s].push_back({clip.audioFile, file.end, fixedEnd});
      file.end = fixedEnd;
      file.used = true;
      file.lastSection = s;
      file.lastSentence = k;
    }
  }
  for (auto& [name, file] : files) {
    if (!file.used) return Fail(error, "no sentence plays the audio file " + name);
    if (file.length - file.end > kToleranceMs)
      return Fail(error, "the clips of " + name + " end at " + SecondsText(file.end) + " s, before its end at " +
                             SecondsText(file.length) + " s");
    // The last clip reaches the file's true end: some players stop early otherwise.
    plan->clips[file.lastSection][file.lastSentence].end = file.length;
  }
  for (const auto& section : plan->clips) {
    std::int64_t ms = 0;
    for (const TimedClip& clip : section) ms += clip.end - clip.begin;
    plan->sectionMs.push_back(ms);
    plan->totalMs += ms;
  }
  for (const Section& section : sections) plan->depth = std::max(plan->depth, section.level);
  return true;
}

std::string Meta(std::string_view name, std::string_view content) {
  return "<meta name=\"" + std::string(name) + "\" content=\"" + Xml(content) + "\"/>\n";
}

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr char kXhtmlStart[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">\n<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n";

// Ids of the book, each with its own letter so that no two can meet across files.
struct Ids {
  static std::string Heading(std::size_t section) { return "h" + Padded(section + 1, 4); }
  static std::string Par(std::size_t n) { return "p" + Padded(n + 1, 5); }
  static std::string Text(std::size_t n) { return "t" + Padded(n + 1, 5); }
  static std::string Audio(std::size_t n) { return "a" + Padded(n + 1, 5); }
  static std::string Sentence(std::size_t n) { return "x" + Padded(n + 1, 5); }
  static std::string Region(std::size_t section) { return "r" + Padded(section + 1, 4); }
};

std::string HeadingTag(const Section& section, std::size_t index) {
  return "h" + std::to_string(section.level) + (index == 0 ? " class=\"title\"" : "");
}

std::string Ncc(const BookInfo& info, const std::vector<Section>& sections, const std::vector<AudioFile>& audio,
                const Plan& plan) {
  std::string out = kXmlDeclaration;
  out += kXhtmlStart;
  out += "<title>" + Xml(info.title) + "</title>\n";
  out += Meta("dc:title", info.title);
  if (HasVisibleText(info.creator)) out += Meta("dc:creator", info.creator);
  out += Meta("dc:date", info.date);
  out += Meta("dc:format", "Daisy 2.02");
  out += Meta("dc:identifier", info.identifier);
  out += Meta("dc:language", "ja");
  out += Meta("dc:publisher", info.publisher);
  out += Meta("ncc:charset", "utf-8");
  out += Meta("ncc:pageFront", "0");
  out += Meta("ncc:pageNormal", "0");
  out += Meta("ncc:pageSpecial", "0");
  out += Meta("ncc:tocItems", std::to_string(sections.size()));
  out += Meta("ncc:totalTime", ClockRounded(plan.totalMs));
  out += Meta("ncc:multimediaType", "audioFullText");
  // ncc.html, the content document, the SMIL files and the audio.
  out += Meta("ncc:files", std::to_string(2 + sections.size() + audio.size()));
  out += Meta("ncc:depth", std::to_string(plan.depth));
  out += Meta("ncc:generator", info.generator);
  if (HasVisibleText(info.narrator)) out += Meta("ncc:narrator", info.narrator);
  out += "</head>\n<body>\n";
  std::size_t sentence = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const std::string tag = HeadingTag(sections[s], s);
    // The link names the text element that links back here, not its par: players find where to
    // start by that pair of links, and one tried here refused to play from a par's id.
    out += "<" + tag + " id=\"" + Ids::Heading(s) + "\"><a href=\"" + SmilName(s) + "#" + Ids::Text(sentence) +
           "\">" + Xml(sections[s].heading) + "</a></h" + std::to_string(sections[s].level) + ">\n";
    sentence += sections[s].sentences.size();
  }
  out += "</body>\n</html>\n";
  return out;
}

std::string Smil(const BookInfo& info, const Section& section, std::size_t s, std::size_t firstSentence,
                 const Plan& plan, std::int64_t elapsedMs) {
  std::string out = kXmlDeclaration;
  out += "<!DOCTYPE smil PUBLIC \"-//W3C//DTD SMIL 1.0//EN\" \"http://www.w3.org/TR/REC-smil/SMIL10.dtd\">\n";
  out += "<smil>\n<head>\n";
  out += Meta("dc:format", "Daisy 2.02");
  out += Meta("dc:identifier", info.identifier);
  out += Meta("dc:title", info.title);
  out += Meta("ncc:generator", info.generator);
  out += Meta("ncc:timeInThisSmil", ClockMs(plan.sectionMs[s]));
  out += Meta("ncc:totalElapsedTime", ClockMs(elapsedMs));
  out += "<layout>\n<region id=\"" + Ids::Region(s) + "\"/>\n</layout>\n</head>\n<body>\n";
  out += "<seq dur=\"" + SecondsText(plan.sectionMs[s]) + "s\">\n";
  for (std::size_t k = 0; k < section.sentences.size(); ++k) {
    const std::size_t n = firstSentence + k;
    const TimedClip& clip = plan.clips[s][k];
    // The first sentence is the heading read aloud, so its text is the heading in ncc.html.
    const std::string target = k == 0 ? std::string(kNccName) + "#" + Ids::Heading(s)
                                      : std::string(kContentName) + "#" + Ids::Sentence(n);
    out += "<par endsync=\"last\" id=\"" + Ids::Par(n) + "\">\n";
    out += "<text src=\"" + Xml(target) + "\" region=\"" + Ids::Region(s) + "\" id=\"" + Ids::Text(n) + "\"/>\n";
    out += "<audio src=\"" + Xml(clip.file) + "\" clip-begin=\"npt=" + SecondsText(clip.begin) + "s\" clip-end=\"npt=" +
           SecondsText(clip.end) + "s\" id=\"" + Ids::Audio(n) + "\"/>\n";
    out += "</par>\n";
  }
  out += "</seq>\n</body>\n</smil>\n";
  return out;
}

// The full text: each section's heading as read aloud as its heading element, then every other
// sentence as a paragraph of its own, each with the id its SMIL par points at.
std::string Content(const BookInfo& info, const std::vector<Section>& sections) {
  std::string out = kXmlDeclaration;
  out += kXhtmlStart;
  out += "<title>" + Xml(info.title) + "</title>\n";
  out += "</head>\n<body>\n";
  std::size_t n = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    for (std::size_t k = 0; k < section.sentences.size(); ++k, ++n) {
      const std::string tag = k == 0 ? HeadingTag(section, s) : "p";
      const std::string close = k == 0 ? "h" + std::to_string(section.level) : "p";
      out += "<" + tag + " id=\"" + Ids::Sentence(n) + "\">" + Xml(section.sentences[k].text) + "</" + close + ">\n";
    }
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace

std::int64_t Milliseconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  // Held far below where the conversion would overflow, so that sums of many stay in range.
  constexpr double kLongest = 1e12;
  return static_cast<std::int64_t>(std::floor(std::min(seconds, kLongest) * 1000.0 + 0.5));
}

std::string NptTime(double seconds) { return "npt=" + SecondsText(Milliseconds(seconds)) + "s"; }

std::string ClockTime(double seconds) { return ClockRounded(Milliseconds(seconds)); }

std::vector<int> LevelsThatNeverSkip(const std::vector<int>& wanted) {
  std::vector<int> levels, open;  // open: the wanted levels of the headings still open above
  levels.reserve(wanted.size());
  for (int w : wanted) {
    w = std::max(w, 1);
    while (!open.empty() && open.back() >= w) open.pop_back();
    open.push_back(w);
    levels.push_back(std::min(static_cast<int>(open.size()), kDeepestLevel));
  }
  return levels;
}

std::vector<BookFile> WriteBook(const BookInfo& info, const std::vector<Section>& sections,
                                const std::vector<AudioFile>& audio, std::string* error) {
  Plan plan;
  if (!CheckInfo(info, error) || !CheckLevels(sections, error) || !PlanTimes(sections, audio, &plan, error)) return {};
  std::vector<BookFile> files;
  files.push_back({kNccName, Ncc(info, sections, audio, plan)});
  std::size_t firstSentence = 0;
  std::int64_t elapsedMs = 0;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    files.push_back({SmilName(s), Smil(info, sections[s], s, firstSentence, plan, elapsedMs)});
    firstSentence += sections[s].sentences.size();
    elapsedMs += plan.sectionMs[s];
  }
  files.push_back({kContentName, Content(info, sections)});
  if (error) error->clear();
  return files;
}

}  // namespace recording::daisy
