#include "recording_core.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "hfspeech_core.h"

namespace recording {
namespace {

// Codes of the quality box's rows 0 to 9: the 16-bit formats of 11.025, 16, 22.05, 44.1 and
// 48 kHz, mono then stereo.
constexpr int kRowCodes[] = {7, 8, 11, 12, 15, 16, 19, 20, 23, 24};
constexpr int kFallbackRow = 9;
constexpr int kJobMp3Code = 24;      // 48 kHz, 16 bits, stereo: what the converter gets
constexpr int kPreviewMp3Code = 11;  // 16 kHz, 16 bits, mono

// The stamp's characters as Shift_JIS bytes; this file must not depend on how the compiler
// encodes its literals.
constexpr char kOpenParen[] = "\x81\x69";   // （
constexpr char kCloseParen[] = "\x81\x6A";  // ）
constexpr char kYear[] = "\x94\x4E";        // 年
constexpr char kMonth[] = "\x8C\x8E";       // 月
constexpr char kDay[] = "\x93\xFA";         // 日
constexpr char kHour[] = "\x8E\x9E";        // 時
constexpr char kMinute[] = "\x95\xAA";      // 分
constexpr char kSecond[] = "\x95\x62";      // 秒

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string Stamp(const LocalTime& t) {
  std::string s = kOpenParen;
  const std::pair<int, const char*> parts[] = {{t.year, kYear},     {t.month, kMonth},   {t.day, kDay},
                                               {t.hour, kHour},     {t.minute, kMinute}, {t.second, kSecond}};
  for (const auto& [value, unit] : parts) {
    s += std::to_string(value);
    s += unit;
  }
  return s + kCloseParen;
}

std::string InFolder(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

constexpr char kFileWord[] = "\x83\x74\x83\x40\x83\x43\x83\x8B";   // ファイル
constexpr char kTrackWord[] = "\x83\x67\x83\x89\x83\x62\x83\x4E";  // トラック
constexpr char kWideSpace[] = "\x81\x40";
// Room kept under the limit for the header and whatever a writer adds to it.
constexpr unsigned long long kHeaderRoom = 64 * 1024;
// The share of the limit a track's estimate may fill: the pace is measured on one sentence.
constexpr double kLimitMargin = 0.8;

}  // namespace

int JobFormatCode(int qualityPosition) {
  if (qualityPosition == kMp3QualityPosition) return kJobMp3Code;
  if (qualityPosition < 0 || qualityPosition > kFallbackRow) return kRowCodes[kFallbackRow];
  return kRowCodes[qualityPosition];
}

int PreviewFormatCode(int qualityPosition) {
  if (qualityPosition == kMp3QualityPosition) return kPreviewMp3Code;
  return JobFormatCode(qualityPosition);
}

std::string DropLastCharacters(std::string_view sjis, std::size_t count) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < sjis.size();) {
    starts.push_back(i);
    i += IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
  }
  if (starts.size() <= count) return {};
  return std::string(sjis.substr(0, starts[starts.size() - count]));
}

std::string PlainOutputPath(const std::string& folder, std::string_view displayName) {
  return InFolder(folder, DropLastCharacters(displayName, 4) + ".wav");
}

std::string TimeStampedOutputPath(const std::string& folder, std::string_view displayName, const LocalTime& t) {
  return InFolder(folder, DropLastCharacters(displayName, 4) + Stamp(t) + ".wav");
}

std::string ClipTextOutputPath(const std::string& folder, const LocalTime& t) {
  return InFolder(folder, "ClipText" + Stamp(t) + ".wav");
}

std::string Mp3PathOf(const std::string& wavPath) { return DropLastCharacters(wavPath, 4) + ".mp3"; }

std::string ConverterPath(const std::string& programFolder) {
  return programFolder + "\\HFAudio\\HFAudio.exe";
}

std::string ConverterCommandLine(const std::string& converter, const std::string& wavPath,
                                 const std::string& mp3Path) {
  return "\"" + converter + "\" \"" + wavPath + "\" \"" + mp3Path + "\"";
}

std::u16string PreviewSentence(int voice) {
  return voice == 2 ? u"音声2 この声で録音を行います" : u"音声1 この声で録音を行います";
}

std::string PreviewFileName(int voice) { return voice == 2 ? "Test2.wav" : "Test1.wav"; }

int ProgressPercent(const JobProgress& p, long position) {
  if (!p.spokenTotal) return 0;
  double within = 0;
  if (position > 0 && p.trackUnits)
    within = std::min(1.0, static_cast<double>(position) / static_cast<double>(p.trackUnits));
  const double done = static_cast<double>(p.spokenDone) + within * static_cast<double>(p.spokenTrack);
  return std::min(100, static_cast<int>(done * 100.0 / static_cast<double>(p.spokenTotal)));
}

std::string ProgressText(const JobProgress& p, long position) {
  return std::to_string(p.file) + "/" + std::to_string(p.fileCount) + " " + kFileWord + kWideSpace +
         std::to_string(p.track) + "/" + std::to_string(p.trackCount) + " " + kTrackWord + kWideSpace +
         std::to_string(ProgressPercent(p, position)) + "%";
}

unsigned long BytesPerSecondOfCode(int formatCode) {
  hfspeech::WaveFormat format;
  if (!hfspeech::PcmFormatOfStreamFormat(hfspeech::StreamFormatOfCode(formatCode), format)) return 0;
  return format.avg_bytes_per_sec;
}

double EstimatedSeconds(const text::SpokenMix& mix, const VoicePace& pace) {
  return static_cast<double>(mix.other) * pace.kanaSeconds + static_cast<double>(mix.kanji) * pace.kanjiSeconds +
         static_cast<double>(mix.pauses) * pace.pauseSeconds;
}

double MaxTrackLength(const VoicePace& pace, int formatCode, unsigned long long limitBytes) {
  const unsigned long perSecond = BytesPerSecondOfCode(formatCode);
  if (!perSecond || !pace.known()) return 0;
  const unsigned long long room = limitBytes > kHeaderRoom ? limitBytes - kHeaderRoom : 0;
  const double seconds = static_cast<double>(room) / static_cast<double>(perSecond) * kLimitMargin;
  return std::max(1.0, seconds / pace.kanaSeconds);
}

double LengthForMinutes(const VoicePace& pace, int minutes) {
  if (!pace.known() || minutes <= 0) return 0;
  return minutes * 60.0 / pace.kanaSeconds;
}

bool MayPassLimit(const text::SpokenMix& mix, int formatCode, unsigned long long limitBytes) {
  const double max = MaxTrackLength(kSlowestPace, formatCode, limitBytes);
  return max > 0 && EstimatedSeconds(mix, kSlowestPace) / kSlowestPace.kanaSeconds > max;
}

namespace {
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
}  // namespace

std::optional<double> WaveSeconds(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::uint32_t perSecond = 0;
  for (std::uint64_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(static_cast<std::size_t>(at), 4);
    const std::uint32_t size = Le32(b, static_cast<std::size_t>(at) + 4);
    const std::uint64_t body = at + 8;
    if (id == "fmt " && size >= 12 && body + 12 <= b.size()) perSecond = Le32(b, static_cast<std::size_t>(body) + 8);
    if (id == "data") {
      if (!perSecond) return std::nullopt;
      // A writer that never went back to fill the size in leaves what the file holds.
      const std::uint64_t held = b.size() - body;
      const std::uint64_t bytes = size && size <= held ? size : held;
      return static_cast<double>(bytes) / perSecond;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::string KanaPaceSample() {
  // そのうちに、ひとりのおじいさんが、ゆっくりと坂をのぼってきました。
  return "\x82\xBB\x82\xCC\x82\xA4\x82\xBF\x82\xC9\x81\x41\x82\xD0\x82\xC6\x82\xE8\x82\xCC"
         "\x82\xA8\x82\xB6\x82\xA2\x82\xB3\x82\xF1\x82\xAA\x81\x41\x82\xE4\x82\xC1\x82\xAD"
         "\x82\xE8\x82\xC6\x8D\xE2\x82\xF0\x82\xCC\x82\xDA\x82\xC1\x82\xC4\x82\xAB\x82\xDC"
         "\x82\xB5\x82\xBD\x81\x42";
}

std::string PausePaceSample() {
  // はい、そうです。いいえ、ちがいます。では、また。あした、あいましょう。
  return "\x82\xCD\x82\xA2\x81\x41\x82\xBB\x82\xA4\x82\xC5\x82\xB7\x81\x42\x82\xA2\x82\xA2"
         "\x82\xA6\x81\x41\x82\xBF\x82\xAA\x82\xA2\x82\xDC\x82\xB7\x81\x42\x82\xC5\x82\xCD"
         "\x81\x41\x82\xDC\x82\xBD\x81\x42\x82\xA0\x82\xB5\x82\xBD\x81\x41\x82\xA0\x82\xA2"
         "\x82\xDC\x82\xB5\x82\xE5\x82\xA4\x81\x42";
}

std::string KanjiPaceSample() {
  // 国際経済会議開催予定日程調整担当者連絡先電話番号確認作業完了報告書提出期限厳守
  return "\x8D\x91\x8D\xDB\x8C\x6F\x8D\xCF\x89\xEF\x8B\x63\x8A\x4A\x8D\xC3\x97\x5C\x92\xE8"
         "\x93\xFA\x92\xF6\x92\xB2\x90\xAE\x92\x53\x93\x96\x8E\xD2\x98\x41\x97\x8D\x90\xE6"
         "\x93\x64\x98\x62\x94\xD4\x8D\x86\x8A\x6D\x94\x46\x8D\xEC\x8B\xC6\x8A\xAE\x97\xB9"
         "\x95\xF1\x8D\x90\x8F\x91\x92\xF1\x8F\x6F\x8A\xFA\x8C\xC0\x8C\xB5\x8E\xE7";
}

VoicePace PaceOf(double kanaSampleSeconds, double kanjiSampleSeconds, double pauseSampleSeconds) {
  // Under a second for a sample is no speech: a voice that made nothing, or a stub.
  if (kanaSampleSeconds < 1.0 || kanjiSampleSeconds < 1.0 || pauseSampleSeconds < 1.0) return {};
  // Each sample's seconds are its kana, kanji and pauses times what each takes: three
  // equations in three figures, solved by Cramer's rule. The samples are natural prose, as
  // a voice reads best (a long run of kana alone is spelled out by some), each heavy in
  // another kind, so the system is far from singular.
  const text::SpokenMix m[3] = {text::CountSpoken(KanaPaceSample()), text::CountSpoken(KanjiPaceSample()),
                                text::CountSpoken(PausePaceSample())};
  const double t[3] = {kanaSampleSeconds, kanjiSampleSeconds, pauseSampleSeconds};
  double a[3][3];
  for (int r = 0; r < 3; ++r) {
    a[r][0] = static_cast<double>(m[r].other);
    a[r][1] = static_cast<double>(m[r].kanji);
    a[r][2] = static_cast<double>(m[r].pauses);
  }
  auto det = [](const double x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) - x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  const double d = det(a);
  if (std::fabs(d) < 1e-9) return {};
  double figure[3];
  for (int c = 0; c < 3; ++c) {
    double b[3][3];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) b[r][k] = k == c ? t[r] : a[r][k];
    figure[c] = det(b) / d;
  }
  VoicePace pace{figure[0], figure[1], std::max(0.0, figure[2])};
  // A voice too odd for the model (a figure at or below nothing) is treated as unmeasured.
  if (pace.kanaSeconds <= 0 || pace.kanjiSeconds <= 0) return {};
  return pace;
}

std::string TrackPath(const std::string& wavPath, std::size_t index, std::size_t count) {
  if (count <= 1) return wavPath;
  const std::size_t digits = std::max<std::size_t>(2, std::to_string(count).size());
  std::string number = std::to_string(index);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return DropLastCharacters(wavPath, 4) + "_" + number + ".wav";
}

std::pair<std::string, bool> ChooseOutputPath(const Source& source, bool mp3Mode, const JobConfig& config,
                                              JobPlatform& platform) {
  auto [paths, stamped] = ChooseTrackPaths(source, 1, mp3Mode, config, platform);
  return {std::move(paths.front()), stamped};
}

std::pair<std::vector<std::string>, bool> ChooseTrackPaths(const Source& source, std::size_t count, bool mp3Mode,
                                                           const JobConfig& config, JobPlatform& platform) {
  count = std::max<std::size_t>(1, count);
  auto taken = [&](const std::string& wav) {
    return platform.FileExists(wav) || (mp3Mode && platform.FileExists(Mp3PathOf(wav)));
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

JobOutcome RunRecordingJob(const std::vector<Source>& sources, const JobConfig& config, JobPlatform& platform) {
  JobOutcome outcome;
  auto made = [&](const std::string& path) {
    if (outcome.firstFile.empty()) outcome.firstFile = path;
  };
  auto cancelled = [&]() {
    platform.ClearCancelRequest();
    outcome.end = JobEnd::Cancelled;
    return outcome;
  };

  if (platform.CancelRequested()) {
    platform.AbortRecording();
    return cancelled();
  }

  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    const int quality = platform.QualityPosition();
    const bool mp3Mode = IsMp3Quality(quality);
    const int formatCode = JobFormatCode(quality);

    DecodedSource decoded;
    if (!platform.Decode(source, decoded)) {
      outcome.skipped.push_back(i);
      continue;
    }
    if (platform.CancelRequested()) return cancelled();

    bool forLimit = false;
    const std::vector<text::TrackRange> tracks = PlanSourceTracks(decoded, formatCode, config, platform, forLimit);
    const auto [paths, stamped] = ChooseTrackPaths(source, tracks.size(), mp3Mode, config, platform);
    if (stamped && !source.clipboard) platform.Sleep(kTimeStampPauseMs);

    const std::size_t spoken = text::SpokenCharacters(decoded.text.sjis);
    std::size_t spokenDone = 0;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
      const std::string& wavPath = paths[k];
      const std::u16string trackText = text::TrackText(decoded.text, tracks[k], decoded.voice2);
      const std::size_t spokenTrack = text::SpokenCharacters(
          std::string_view(decoded.text.sjis).substr(tracks[k].begin, tracks[k].end - tracks[k].begin));
      platform.ShowProgress({i + 1, sources.size(), k + 1, tracks.size(), spoken, spokenDone, spokenTrack,
                             trackText.size()});
      const RecordEnd recorded = platform.Record(wavPath, trackText, decoded.voice2.has_value(), formatCode);
      spokenDone += spokenTrack;
      if (recorded == RecordEnd::Stopped) {
        // The finished tracks stay; the one the cancel cut short goes.
        platform.RemoveFile(wavPath);
        outcome.tracks += k;
        return cancelled();
      }
      if (recorded == RecordEnd::Incomplete) {
        // Whatever the estimate said, the file could not take the whole text: the job must
        // not go on as if it had, nor take away what was written.
        platform.ClearCancelRequest();
        outcome.tracks += k + 1;
        made(wavPath);
        outcome.incompleteFile = wavPath;
        outcome.end = JobEnd::Failed;
        return outcome;
      }
      if (platform.CancelRequested()) {
        // The track was finished before the request was seen: it stays, as a wave file.
        outcome.tracks += k + 1;
        made(wavPath);
        return cancelled();
      }

      std::string file = wavPath;  // what this track leaves
      if (mp3Mode) {
        if (!platform.FileExists(config.converterPath)) {
          outcome.converterMissing = true;
        } else {
          const std::string mp3Path = Mp3PathOf(wavPath);
          const ProcessRun run =
              platform.RunProcess(ConverterCommandLine(config.converterPath, wavPath, mp3Path));
          // Only a converter that says it succeeded and left something to play replaces the
          // wave file; anything else keeps the recording as it is, and takes away what a
          // failed or ended converter left, lest it be listed and keep the name taken.
          if (run.end == ProcessRun::End::Exited && run.exitCode == 0 && platform.FileSize(mp3Path) > 0) {
            platform.RemoveFile(wavPath);
            file = mp3Path;
          } else if (platform.FileExists(mp3Path)) {
            platform.RemoveFile(mp3Path);
          }
          if (run.end == ProcessRun::End::Cancelled) {
            outcome.tracks += k + 1;
            made(file);
            return cancelled();
          }
        }
      }
      made(file);
    }
    outcome.tracks += tracks.size();
    outcome.splitForLimit = outcome.splitForLimit || forLimit;
    outcome.recorded.push_back(i);
  }

  platform.Sleep(kFinalPauseMs);
  // Every track is finished by now: a late request ends the job as cancelled and keeps them.
  if (platform.CancelRequested()) return cancelled();
  outcome.end = JobEnd::Finished;
  return outcome;
}

std::vector<text::TrackRange> PlanSourceTracks(const DecodedSource& source, int formatCode, const JobConfig& config,
                                               JobPlatform& platform, bool& splitForLimit) {
  splitForLimit = false;
  const std::string_view sjis = source.text.sjis;
  const bool byLength = config.splitMinutes > 0;
  const bool nearLimit = MayPassLimit(text::CountSpoken(sjis), formatCode, config.wavLimitBytes);
  text::TrackPlanRequest request;
  request.atHeadings = config.splitAtHeadings;
  if (!byLength && !nearLimit) return text::PlanTracks(sjis, source.text.headings, request);

  // Measured only when the answer can change the plan; voice 2 only when it speaks.
  const VoicePace measured = platform.MeasuredPace(std::nullopt);
  const VoicePace measured2 = source.voice2 ? platform.MeasuredPace(source.voice2) : VoicePace{};
  // The paces of the voices, a fallback standing in for one that could not be measured.
  auto weigh = [&](const VoicePace& fallback) {
    const VoicePace pace = measured.known() ? measured : fallback;
    request.kanjiWeight = KanjiWeight(pace);
    request.pauseWeight = PauseWeight(pace);
    if (source.voice2) {
      const VoicePace second = measured2.known() ? measured2 : fallback;
      request.quoted = text::TrackPlanRequest::QuotedWeights{
          second.kanaSeconds / pace.kanaSeconds, second.kanjiSeconds / pace.kanaSeconds,
          second.pauseSeconds / pace.kanaSeconds};
    }
    return pace;
  };
  if (byLength) request.targetCharacters = LengthForMinutes(weigh(kTypicalPace), config.splitMinutes);
  if (!nearLimit) return text::PlanTracks(sjis, source.text.headings, request);

  // Without a measurement the slowest pace keeps every file under the limit; its heavier
  // kanji then weigh in the length cut too, which only makes those tracks shorter.
  const std::size_t unlimited = text::PlanTracks(sjis, source.text.headings, request).size();
  const VoicePace pace = weigh(kSlowestPace);
  request.maxCharacters = MaxTrackLength(pace, formatCode, config.wavLimitBytes);
  std::vector<text::TrackRange> tracks = text::PlanTracks(sjis, source.text.headings, request);
  splitForLimit = tracks.size() > unlimited;
  return tracks;
}

}  // namespace recording
