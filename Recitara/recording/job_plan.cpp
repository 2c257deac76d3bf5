// The job's first stage: every source read and cut into named tracks before anything is
// recorded.
#include <algorithm>
#include <tuple>

#include "recording_core.h"

namespace recording {

TrackSplit SplitOfRow(int row) {
  constexpr int kMinutes[] = {0, 0, 10, 20, 30, 60};
  constexpr int kRows = static_cast<int>(sizeof kMinutes / sizeof kMinutes[0]);
  if (row < 0 || row >= kRows) return {};
  return {row == 1, kMinutes[row]};
}

std::string FoldedPath(std::string_view path) {
  std::string folded(path);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto b = static_cast<unsigned char>(folded[i]);
    // A double-byte character's second byte may look like a letter: it is left alone.
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      ++i;
      continue;
    }
    if (b >= 'A' && b <= 'Z') folded[i] = static_cast<char>(b - 'A' + 'a');
  }
  return folded;
}

std::pair<std::vector<std::string>, bool> ChooseTrackPaths(const Source& source, std::size_t count, bool mp3Mode,
                                                           const JobConfig& config, JobPlatform& platform,
                                                           const std::set<std::string>* claimed) {
  count = std::max<std::size_t>(1, count);
  // A wave name given to another source gives its MP3 name with it.
  auto taken = [&](const std::string& wav) {
    return (claimed && claimed->count(FoldedPath(wav)) != 0) || platform.FileExists(wav) ||
           (mp3Mode && platform.FileExists(Mp3PathOf(wav)));
  };
  // The set, or nothing when any of its names is taken: a set is never mixed.
  auto setOf = [&](const std::string& base) {
    std::vector<std::string> set;
    for (std::size_t k = 1; k <= count; ++k) {
      std::string path = TrackPath(base, k, count);
      if (taken(path)) return std::vector<std::string>();
      set.push_back(std::move(path));
    }
    return set;
  };
  if (!source.clipboard) {
    std::vector<std::string> plain = setOf(PlainOutputPath(config.dataFolder, source.displayName));
    if (!plain.empty()) return {std::move(plain), false};
  }
  LocalTime t = platform.Now();
  for (;;) {
    std::vector<std::string> set = setOf(source.clipboard ? ClipTextOutputPath(config.dataFolder, t)
                                                          : TimeStampedOutputPath(config.dataFolder, source.displayName, t));
    if (!set.empty()) return {std::move(set), true};
    // A stamp names one second: only the next one gives a new name.
    const LocalTime used = t;
    do {
      platform.Sleep(50);
      t = platform.Now();
    } while (t == used);
  }
}

std::vector<text::TrackRange> PlanSourceTracks(const text::PreparedText& text, int formatCode,
                                               const JobConfig& config, JobPlatform& platform,
                                               bool& splitForLimit, VoicePace* usedPace) {
  splitForLimit = false;
  const JobSettings& settings = config.settings;
  const std::string_view sjis = text.sjis;
  const bool byLength = settings.split.minutes > 0;
  const bool nearLimit = MayPassLimit(text::CountSpoken(sjis), formatCode, config.wavLimitBytes);
  // A book is navigated by its headings, each of which begins a file where it can, and no file
  // of it may run an hour.
  const bool book = settings.daisyBook;
  text::TrackPlanRequest request;
  request.atHeadings = settings.split.atHeadings || book;
  if (usedPace) *usedPace = kTypicalPace;
  if (!byLength && !nearLimit && !book) return text::PlanTracks(sjis, text.headings, request);

  // Measured only when the answer can change the plan; voice 2 only when it speaks.
  const VoicePace measured = platform.MeasuredPace(std::nullopt);
  const VoicePace measured2 = settings.voice2 ? platform.MeasuredPace(settings.voice2) : VoicePace{};
  // The paces of the voices, a fallback standing in for one that could not be measured.
  auto weigh = [&](const VoicePace& fallback) {
    const VoicePace pace = measured.known() ? measured : fallback;
    request.kanjiWeight = KanjiWeight(pace);
    request.pauseWeight = PauseWeight(pace);
    if (settings.voice2) {
      const VoicePace second = measured2.known() ? measured2 : fallback;
      request.quoted = text::TrackPlanRequest::QuotedWeights{
          second.kanaSeconds / pace.kanaSeconds, second.kanjiSeconds / pace.kanaSeconds,
          second.pauseSeconds / pace.kanaSeconds};
    }
    if (usedPace) *usedPace = pace;
    return pace;
  };
  if (byLength) request.targetCharacters = LengthForMinutes(weigh(kTypicalPace), settings.split.minutes);
  if (book) request.maxCharacters = LengthForMinutes(weigh(kTypicalPace), kBookFileMinutes);
  if (!nearLimit) return text::PlanTracks(sjis, text.headings, request);

  // Without a measurement the slowest pace keeps every file under the limit; its heavier
  // kanji then weigh in the length cut too, which only makes those tracks shorter.
  const std::size_t unlimited = text::PlanTracks(sjis, text.headings, request).size();
  const VoicePace pace = weigh(kSlowestPace);
  request.maxCharacters = MaxTrackLength(pace, formatCode, config.wavLimitBytes);
  if (book) {
    const double hour = LengthForMinutes(pace, kBookFileMinutes);
    if (request.maxCharacters <= 0 || hour < request.maxCharacters) request.maxCharacters = hour;
  }
  std::vector<text::TrackRange> tracks = text::PlanTracks(sjis, text.headings, request);
  splitForLimit = tracks.size() > unlimited;
  return tracks;
}

JobPlan PlanJob(const std::vector<Source>& sources, const JobConfig& config, JobPlatform& platform) {
  JobPlan plan;
  plan.sourceCount = sources.size();
  plan.voice2 = config.settings.voice2;
  plan.mp3 = IsMp3Quality(config.settings.qualityPosition);
  plan.formatCode = JobFormatCode(config.settings.qualityPosition);
  plan.book = config.settings.daisyBook;
  std::set<std::string> claimed;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    PlannedSource planned;
    planned.position = i;
    planned.source = sources[i];
    if (!platform.Decode(sources[i], config.settings, planned.text)) {
      plan.skipped.push_back(i);
      continue;
    }
    if (platform.CancelRequested()) {
      platform.ClearCancelRequest();
      plan.cancelled = true;
      return plan;
    }
    if (plan.book) {
      BookPlace place;
      std::tie(place.title, place.creator) = BookTitleOf(sources[i], planned.text, platform.Now());
      PrepareBookText(planned.text, place.title);
      planned.book = std::move(place);
    }
    VoicePace pace;
    const std::vector<text::TrackRange> ranges =
        PlanSourceTracks(planned.text, plan.formatCode, config, platform, planned.splitForLimit, &pace);
    std::vector<std::string> paths;
    bool stamped = false;
    if (planned.book) {
      std::tie(planned.book->folder, stamped) = ChooseBookFolder(sources[i], config, platform, &claimed);
      planned.book->building = BuildingFolderOf(planned.book->folder);
      claimed.insert(FoldedPath(planned.book->folder));
      for (std::size_t k = 1; k <= ranges.size(); ++k) paths.push_back(planned.book->building + "\\" + BookAudioName(k));
    } else {
      std::tie(paths, stamped) = ChooseTrackPaths(sources[i], ranges.size(), plan.mp3, config, platform, &claimed);
    }
    if (stamped && !sources[i].clipboard) platform.Sleep(kTimeStampPauseMs);

    planned.firstTrack = plan.tracks.size();
    planned.trackCount = ranges.size();
    planned.spoken = text::SpokenCharacters(planned.text.sjis);
    std::size_t nextHeading = 0;
    const std::vector<text::AozoraHeading>& headings = planned.text.headings;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
      PlannedTrack track;
      track.source = plan.sources.size();
      track.number = k + 1;
      track.range = ranges[k];
      track.wavPath = paths[k];
      const std::string_view piece =
          std::string_view(planned.text.sjis).substr(ranges[k].begin, ranges[k].end - ranges[k].begin);
      track.spoken = text::SpokenCharacters(piece);
      track.estimatedSeconds = EstimatedSeconds(text::CountSpoken(piece), pace);
      if (plan.book) track.sentences = text::SentenceRanges(planned.text.sjis, ranges[k]);
      while (nextHeading < headings.size() && headings[nextHeading].begin < ranges[k].end) {
        if (headings[nextHeading].begin >= ranges[k].begin) track.headings.push_back(headings[nextHeading]);
        ++nextHeading;
      }
      claimed.insert(FoldedPath(paths[k]));
      plan.tracks.push_back(std::move(track));
    }
    plan.sources.push_back(std::move(planned));
  }
  return plan;
}

}  // namespace recording
