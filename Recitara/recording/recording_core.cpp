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
constexpr char kDoneWord[] = "\x8A\xAE\x97\xB9";  // 完了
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

std::size_t WorkersOf(int stored, unsigned logicalProcessors) {
  switch (stored) {
    case 1: case 2: case 3: case 4: case 6: case 8: return static_cast<std::size_t>(stored);
    default: return std::clamp<std::size_t>(logicalProcessors, 1, kMostAutomaticWorkers);
  }
}

int JobProgressPercent(const JobProgress& p) {
  if (!p.jobSpoken) return 0;
  return static_cast<int>(std::min<std::size_t>(p.jobSpokenDone, p.jobSpoken) * 100 / p.jobSpoken);
}

std::string JobProgressText(const JobProgress& p) {
  return std::to_string(p.jobTracksDone) + "/" + std::to_string(p.jobTracks) + " " + kTrackWord + kDoneWord +
         kWideSpace + std::to_string(JobProgressPercent(p)) + "%";
}

std::string ProgressLine::Text(const JobProgress& progress, long position) {
  if (several_) {
    JobProgress furthest = progress;
    tracksDone_ = furthest.jobTracksDone = std::max(tracksDone_, progress.jobTracksDone);
    spokenDone_ = furthest.jobSpokenDone = std::max(spokenDone_, progress.jobSpokenDone);
    return JobProgressText(furthest);
  }
  if (file_ != progress.file || track_ != progress.track) {
    file_ = progress.file;
    track_ = progress.track;
    position_ = -1;
  }
  if (position > position_) position_ = position;
  else position = position_;
  return ProgressText(progress, position);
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

std::optional<double> WaveSeconds(std::string_view b) { return WaveSecondsOfFile(b, b.size()); }

std::optional<double> WaveSecondsOfFile(std::string_view b, unsigned long long fileSize) {
  if (fileSize < b.size()) fileSize = b.size();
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
      const std::uint64_t held = fileSize > body ? fileSize - body : 0;
      const std::uint64_t bytes = size && size <= held ? size : held;
      return static_cast<double>(bytes) / perSecond;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<double> Mp3Seconds(std::string_view b) {
  std::size_t at = 0;
  // An ID3v2 tag first: ten bytes, then a size of four seven-bit bytes.
  if (b.size() >= 10 && b.substr(0, 3) == "ID3") {
    std::size_t size = 0;
    for (std::size_t k = 6; k < 10; ++k) size = size << 7 | (static_cast<unsigned char>(b[k]) & 0x7Fu);
    at = 10 + size + ((static_cast<unsigned char>(b[5]) & 0x10u) ? 10 : 0);
  }
  static constexpr int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1 layer III
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2 and 2.5
  static constexpr int kRates[3] = {44100, 48000, 32000};
  double seconds = 0;
  std::size_t frames = 0;
  while (at + 4 <= b.size()) {
    const auto h1 = static_cast<unsigned char>(b[at + 1]), h2 = static_cast<unsigned char>(b[at + 2]);
    const bool sync = static_cast<unsigned char>(b[at]) == 0xFF && (h1 & 0xE0) == 0xE0;
    const int version = (h1 >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (h1 >> 1) & 3;    // 1: layer III
    const int bitrateIndex = h2 >> 4, rateIndex = (h2 >> 2) & 3;
    if (!sync || version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) break;
    const bool mpeg1 = version == 3;
    const int rate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
    const std::size_t length = static_cast<std::size_t>((mpeg1 ? 144 : 72) * bitrate / rate + ((h2 >> 1) & 1));
    const int samples = mpeg1 ? 1152 : 576;
    // The encoder's own first frame, holding its tag, is no sound to a player that reads it.
    // Its name stands right after the side information, whose size depends on the version
    // and whether the sound is mono.
    const bool mono = (static_cast<unsigned char>(b[at + 3]) >> 6) == 3;
    const std::size_t named = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    const std::string_view name = named + 4 <= b.size() ? b.substr(named, 4) : std::string_view();
    const bool tag = frames == 0 && (name == "Xing" || name == "Info");
    if (!tag) seconds += static_cast<double>(samples) / rate;
    ++frames;
    at += length;
  }
  if (frames == 0) return std::nullopt;
  return seconds;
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

}  // namespace recording
