// A source as a talking book: where it goes, its title, and the book made of its tracks once
// they are written, with each sentence where the voice really spoke it.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "carried_chars.h"
#include "daisy_book.h"
#include "plain_headings.h"
#include "recording_core.h"
#include "code_page_932.h"
#include "shift_jis.h"
#include "utf.h"

namespace recording {
namespace {

// A clip must last this long to be a step: shorter ones (two marks at one place) join the
// sentence before them, since the writer keeps times in whole milliseconds.
constexpr double kShortestClipSeconds = 0.002;

constexpr char kBuildingSuffix[] = ".tmp";
// クリップボードのテキスト
constexpr char kClipboardTitle[] =
    "\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67";

bool IsWhiteAt(std::string_view s, std::size_t i, std::size_t* size) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b == ' ' || b == '\t' || b == '\r' || b == '\n') {
    *size = 1;
    return true;
  }
  if (b == 0x81 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x40) {  // the ideographic space
    *size = 2;
    return true;
  }
  *size = text::IsSjisLead(b) && i + 1 < s.size() ? 2 : 1;
  return false;
}

// The range less the white space at its ends, on character boundaries.
std::pair<std::size_t, std::size_t> Trimmed(std::string_view s, std::size_t begin, std::size_t end) {
  std::size_t lastEnd = begin, first = end;
  for (std::size_t i = begin; i < end;) {
    std::size_t size = 1;
    const bool white = IsWhiteAt(s, i, &size);
    if (!white) {
      if (first == end) first = i;
      lastEnd = i + size;
    }
    i += size;
  }
  if (first == end) return {begin, begin};
  return {first, std::min(lastEnd, end)};
}

std::string TwoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// The characters of text.sjis[begin, end), trimmed, as UTF-8 with its gaiji in place.
std::string Utf8Of(const text::PreparedText& text, std::size_t begin, std::size_t end) {
  const auto [from, to] = Trimmed(text.sjis, begin, std::min(end, text.sjis.size()));
  const auto first = std::lower_bound(text.gaiji.begin(), text.gaiji.end(), from,
                                      [](const text::AozoraGaiji& g, std::size_t at) { return g.offset < at; });
  std::u16string utf16;
  text::AppendSjisWithGaiji(utf16, std::string_view(text.sjis).substr(from, to - from), text.gaiji,
                            static_cast<std::size_t>(first - text.gaiji.begin()));
  return text::Utf16ToUtf8(utf16);
}

std::vector<std::size_t> LineStarts(std::string_view s) {
  std::vector<std::size_t> starts{0};
  // A line feed is never the second byte of a character.
  for (std::size_t at = s.find('\n'); at != std::string_view::npos; at = s.find('\n', at + 1)) starts.push_back(at + 1);
  return starts;
}

// What a reader sees of each sentence the voice speaks: its words as written when the
// passes changed them (a ruby's base text for its reading, the user's words for their
// readings). The two texts have the same lines, and a line the same sentences unless a
// reading held a sentence mark: such a line shows what was spoken.
class WrittenForm {
public:
  explicit WrittenForm(const text::PreparedText& spoken) : spoken_(spoken), written_(spoken.written.get()) {
    if (!written_) return;
    spokenLines_ = LineStarts(spoken.sjis);
    writtenLines_ = LineStarts(written_->sjis);
    if (spokenLines_.size() != writtenLines_.size()) written_ = nullptr;
  }

  // The sentence spoken.sjis[begin, end), trimmed, as UTF-8.
  std::string Of(std::size_t begin, std::size_t end) {
    if (!written_) return Utf8Of(spoken_, begin, end);
    const std::size_t from = Trimmed(spoken_.sjis, begin, end).first;
    const std::size_t line =
        static_cast<std::size_t>(std::upper_bound(spokenLines_.begin(), spokenLines_.end(), from) - spokenLines_.begin()) - 1;
    if (line != line_) Read(line);
    // The sentences come in the text's order: the line's are walked once, however many it has.
    if (next_ >= spokenSentences_.size() || from < spokenSentences_[next_].begin) next_ = 0;
    while (next_ < spokenSentences_.size() && from >= spokenSentences_[next_].end) ++next_;
    if (next_ < spokenSentences_.size() && spokenSentences_.size() == writtenSentences_.size())
      return Utf8Of(*written_, writtenSentences_[next_].begin, writtenSentences_[next_].end);
    return Utf8Of(spoken_, begin, end);
  }

private:
  void Read(std::size_t line) {
    line_ = line;
    next_ = 0;
    auto range = [&](const std::vector<std::size_t>& starts, std::size_t size) {
      return text::TrackRange{starts[line], line + 1 < starts.size() ? starts[line + 1] : size, false};
    };
    spokenSentences_ = text::SentenceRanges(spoken_.sjis, range(spokenLines_, spoken_.sjis.size()));
    writtenSentences_ = text::SentenceRanges(written_->sjis, range(writtenLines_, written_->sjis.size()));
  }

  const text::PreparedText& spoken_;
  const text::PreparedText* written_;
  std::vector<std::size_t> spokenLines_, writtenLines_;
  std::size_t line_ = SIZE_MAX;
  std::size_t next_ = 0;  // the line's sentence the last one was in
  std::vector<text::TrackRange> spokenSentences_, writtenSentences_;
};

std::string SjisToUtf8(std::string_view sjis) { return text::Utf16ToUtf8(text::SjisToUtf16(sjis)); }

int WantedLevel(text::AozoraHeadingLevel level) {
  switch (level) {
    case text::AozoraHeadingLevel::kLarge: return 1;
    case text::AozoraHeadingLevel::kMedium: return 2;
    case text::AozoraHeadingLevel::kSmall: return 3;
  }
  return 1;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Unique for every book: the time it was made to the second, and a hash of where it goes,
// which no two books of one job share.
std::string IdentifierOf(const std::string& folder, const LocalTime& t) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "recitara-%04d%02d%02d%02d%02d%02d-%016llx", t.year, t.month, t.day, t.hour,
                t.minute, t.second, static_cast<unsigned long long>(hash));
  return buffer;
}

}  // namespace

std::string BuildingFolderOf(const std::string& bookFolder) { return bookFolder + kBuildingSuffix; }

std::string BookAudioName(std::size_t k) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "a%03zu.wav", k);
  return buffer;
}

std::pair<std::string, bool> ChooseBookFolder(const Source& source, const JobConfig& config, JobPlatform& platform,
                                              const std::set<std::string>* claimed) {
  auto taken = [&](const std::string& folder) {
    return (claimed && claimed->count(FoldedPath(folder)) != 0) || platform.FileExists(folder) ||
           platform.FileExists(BuildingFolderOf(folder));
  };
  // The recording's names less their ".wav".
  auto folderOf = [](const std::string& wav) { return wav.substr(0, wav.size() - 4); };
  if (!source.clipboard) {
    const std::string plain = folderOf(PlainOutputPath(config.dataFolder, source.displayName));
    if (!taken(plain)) return {plain, false};
  }
  LocalTime t = platform.Now();
  for (;;) {
    const std::string stamped = folderOf(source.clipboard ? ClipTextOutputPath(config.dataFolder, t)
                                                          : TimeStampedOutputPath(config.dataFolder, source.displayName, t));
    if (!taken(stamped)) return {stamped, true};
    const LocalTime used = t;
    do {
      platform.Sleep(50);
      t = platform.Now();
    } while (t == used);
  }
}

std::pair<std::string, std::string> BookTitleOf(const Source& source, const text::PreparedText& text,
                                                const LocalTime& now) {
  if (text.aozora) {
    // The title as written, not as its rubies read; the author only before the first heading.
    const std::string_view s = text.written ? std::string_view(text.written->sjis) : std::string_view(text.sjis);
    const std::size_t headingLine =
        text.headings.empty() ? SIZE_MAX
                              : static_cast<std::size_t>(std::count(text.sjis.begin(),
                                                                    text.sjis.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                        text.headings.front().begin, text.sjis.size())),
                                                                    '\n'));
    std::vector<std::string> lines;
    std::size_t line = 0;
    for (std::size_t begin = 0; begin < s.size() && lines.size() < 2; ++line) {
      std::size_t end = s.find('\n', begin);
      if (end == std::string_view::npos) end = s.size();
      if (!lines.empty() && line >= headingLine) break;
      const auto [from, to] = Trimmed(s, begin, end);
      if (to > from) lines.emplace_back(s.substr(from, to - from));
      begin = end + 1;
    }
    if (!lines.empty()) return {lines[0], lines.size() > 1 ? lines[1] : std::string()};
  }
  if (source.clipboard) {
    // クリップボードのテキスト　2027年1月3日
    return {std::string(kClipboardTitle) + "\x81\x40" + std::to_string(now.year) + "\x94\x4E" +
                std::to_string(now.month) + "\x8C\x8E" + std::to_string(now.day) + "\x93\xFA",
            std::string()};
  }
  const std::string& name = source.displayName;
  const std::size_t dot = name.rfind('.');
  std::string title = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (Trimmed(title, 0, title.size()).second == 0) title = name;
  return {title, std::string()};
}

void PrepareBookText(text::PreparedText& text, const std::string& title) {
  if (text.aozora) return;
  text.headings = text::PlainTextHeadings(text.sjis);
  const std::string line = title + "\r\n";
  auto prepend = [&](text::PreparedText& t) {
    t.sjis.insert(0, line);
    for (text::AozoraHeading& h : t.headings) {
      h.begin += line.size();
      h.end += line.size();
    }
    for (text::AozoraGaiji& g : t.gaiji) g.offset += line.size();
  };
  prepend(text);
  if (text.written) {
    auto written = std::make_shared<text::PreparedText>(*text.written);
    prepend(*written);
    text.written = std::move(written);
  }
}

SourceOutput::Step DaisyOutput::SourceWritten(const JobPlan& plan, const PlannedSource& source,
                                              std::vector<TrackFile>& files, JobPlatform& platform) {
  if (!source.book) return Step::Done;
  const BookPlace& place = *source.book;
  const text::PreparedText& text = source.text;
  const double perSecond = static_cast<double>(BytesPerSecondOfCode(plan.formatCode));
  if (perSecond <= 0) return Step::Failed;

  struct Wanted {
    daisy::Section section;
    int level = 1;
  };
  std::vector<Wanted> sections(1);
  sections[0].section.heading = SjisToUtf8(place.title);
  std::vector<daisy::AudioFile> audio;
  const std::vector<text::AozoraHeading>& headings = text.headings;
  std::size_t nextHeading = 0;
  bool missing = false;
  WrittenForm asWritten(text);

  for (TrackFile& file : files) {
    const PlannedTrack& track = plan.tracks[file.track];
    const std::optional<double> seconds = platform.AudioSeconds(file.path);
    if (!seconds || !(*seconds > 0)) return Step::Failed;
    const std::string name = FileNameOf(file.path);
    audio.push_back({name, *seconds});
    daisy::Sentence* last = nullptr;  // the file's sentence whose end is not known yet
    for (std::size_t k = 0; k < track.sentences.size(); ++k) {
      const text::TrackRange& range = track.sentences[k];
      // The heading that begins in this sentence, if any; the title's own sentence takes none.
      const text::AozoraHeading* heading = nullptr;
      while (nextHeading < headings.size() && headings[nextHeading].begin < range.end) {
        if (headings[nextHeading].begin >= range.begin && !(file.track == 0 && k == 0) && !heading)
          heading = &headings[nextHeading];
        ++nextHeading;
      }
      double begin = 0;
      bool known = k == 0;
      if (!known && k < file.recording.marks.size() && file.recording.marks[k] >= 0) {
        begin = static_cast<double>(file.recording.marks[k]) / perSecond;
        known = last && begin >= last->clip.begin + kShortestClipSeconds && begin + kShortestClipSeconds <= *seconds;
      }
      std::string sentence = asWritten.Of(range.begin, range.end);
      if (!known) {
        // Where the voice did not say, the sentence is heard as part of the one before it.
        missing = true;
        if (!sentence.empty()) {
          if (!last->text.empty()) last->text += ' ';
          last->text += sentence;
        }
        continue;
      }
      if (last) last->clip.end = begin;
      if (heading) {
        Wanted next;
        next.level = WantedLevel(heading->level);
        // A heading is a line by itself: its sentence is the heading as written.
        next.section.heading = sentence;
        if (next.section.heading.empty()) next.section.heading = Utf8Of(text, heading->begin, heading->end);
        sections.push_back(std::move(next));
      }
      std::vector<daisy::Sentence>& into = sections.back().section.sentences;
      into.push_back({std::move(sentence), {name, begin, *seconds}});
      last = &into.back();
    }
    if (!last) return Step::Failed;  // a track with no sentence: the plan never makes one
    last->clip.end = *seconds;
  }
  if (missing) marksMissing = true;

  std::vector<int> wanted;
  for (std::size_t i = 1; i < sections.size(); ++i) wanted.push_back(sections[i].level);
  const std::vector<int> levels = daisy::LevelsThatNeverSkip(wanted);
  std::vector<daisy::Section> book;
  book.reserve(sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    daisy::Section section = std::move(sections[i].section);
    section.level = i == 0 ? 1 : levels[i - 1];
    // A sentence with nothing to show (its characters all white) still plays.
    for (daisy::Sentence& s : section.sentences)
      if (s.text.empty()) s.text = section.heading;
    book.push_back(std::move(section));
  }

  const LocalTime now = platform.Now();
  daisy::BookInfo info;
  info.title = book[0].heading;
  info.creator = SjisToUtf8(place.creator);
  info.identifier = IdentifierOf(place.folder, now);
  info.date = std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day);
  std::string narrator = config_.settings.voice1.name;
  if (config_.settings.voice2 && config_.settings.voice2->voiceName != narrator)
    narrator += (narrator.empty() ? "" : "\x81\x41") + config_.settings.voice2->voiceName;  // 、
  info.narrator = SjisToUtf8(narrator);
  info.generator = config_.generator;
  info.publisher = config_.generator.substr(0, config_.generator.find(' '));
  const std::vector<daisy::BookFile> written = daisy::WriteBook(info, book, audio, nullptr);
  if (written.empty()) return Step::Failed;
  for (const daisy::BookFile& f : written) {
    if (!platform.WriteFile(place.building + "\\" + f.name, f.bytes)) return Step::Failed;
  }
  if (!platform.MoveFolder(place.building, place.folder)) return Step::Failed;
  for (TrackFile& file : files) file.path = place.folder + "\\" + FileNameOf(file.path);
  return Step::Done;
}

}  // namespace recording
