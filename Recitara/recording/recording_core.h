// The decisions of a recording job and a voice preview that need no window: the format
// codes of the sound-quality box, the output names, the converter's command line, and the
// job itself in three stages (plan, record, finish) with its cancel check points, driven
// through an interface that the Win32 worker implements and the tests fake. Paths are
// Shift_JIS bytes.
#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "job_settings.h"
#include "tracks.h"

namespace recording {

// The quality box's last row: recorded at 48 kHz stereo, then converted to MP3.
inline constexpr int kMp3QualityPosition = 10;

// RecSAPI's format code for a job. A position outside the box's rows (none selected) records
// as row 9, the row the settings fall back to.
int JobFormatCode(int qualityPosition);
// A preview's format code: the same for rows 0 to 9; the MP3 row is previewed at 16 kHz mono.
int PreviewFormatCode(int qualityPosition);
inline bool IsMp3Quality(int qualityPosition) { return qualityPosition == kMp3QualityPosition; }

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalTime& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
           second == o.second;
  }
  bool operator!=(const LocalTime& o) const { return !(*this == o); }
};

// The text less its last `count` characters, counting a Shift_JIS double-byte character as
// one, so that a name is never cut inside a character. Shorter texts become empty.
std::string DropLastCharacters(std::string_view sjis, std::size_t count);

// "<folder>\<name less four characters>.wav"
std::string PlainOutputPath(const std::string& folder, std::string_view displayName);
// "<folder>\<name less four characters>（Y年M月D日h時m分s秒）.wav"
std::string TimeStampedOutputPath(const std::string& folder, std::string_view displayName, const LocalTime& t);
// "<folder>\ClipText（Y年M月D日h時m分s秒）.wav"
std::string ClipTextOutputPath(const std::string& folder, const LocalTime& t);
// The recording's path less its last four characters, then ".mp3".
std::string Mp3PathOf(const std::string& wavPath);

// "<program folder>\HFAudio\HFAudio.exe"
std::string ConverterPath(const std::string& programFolder);
// The three paths, each in double quotes, separated by single spaces; as long as they need.
std::string ConverterCommandLine(const std::string& converter, const std::string& wavPath,
                                 const std::string& mp3Path);

// The preview's sample sentence of voice 1 or 2, and its file name in the temporary folder.
std::u16string PreviewSentence(int voice);
std::string PreviewFileName(int voice);

// One source of a job: a registered text file, or the clipboard text.
struct Source {
  bool clipboard = false;
  std::string displayName;  // the file-name column of the text list
  std::string fullPath;
};

// Where a job stands, for the recording dialog's progress line. Positions are 1-based;
// lengths are spoken characters of the current source.
struct JobProgress {
  std::size_t file = 0, fileCount = 0;
  std::size_t track = 0, trackCount = 0;
  std::size_t spokenTotal = 0;  // the whole source
  // Its tracks finished so far: with one worker, its tracks before this one.
  std::size_t spokenDone = 0;
  std::size_t spokenTrack = 0;  // this track
  std::size_t trackUnits = 0;   // UTF-16 units of the text this track hands the voice
  // The whole job, all its sources: what is finished of what there is. Several tracks are
  // spoken at once, so only these sums say how far the job has come; from one report to
  // the next they never go back.
  std::size_t jobTracksDone = 0, jobTracks = 0;
  std::size_t jobSpokenDone = 0, jobSpoken = 0;
};
// The share of the source done, in percent: the tracks before this one, and of this one as
// far as the voice has reached in its text (`position` in UTF-16 units; below 0 when the
// voice does not tell).
int ProgressPercent(const JobProgress& progress, long position);
// "3/12 ファイル　2/7 トラック　45%" (Shift_JIS)
std::string ProgressText(const JobProgress& progress, long position);
// With several workers no one track stands for the job: the share of all the job's spoken
// text that is finished, in percent, and "5/12 トラック完了　45%" (Shift_JIS), the tracks
// finished of all the job's tracks.
int JobProgressPercent(const JobProgress& progress);
std::string JobProgressText(const JobProgress& progress);

// The dialog's progress line from one refresh to the next, for one job: it never goes back.
// With one worker, the line of the current track, where the furthest position the voice was
// seen at in that track stands (the speech library forgets the position once a track is in
// its file, before the worker moves on). With several, the line of the job's sums, where the
// furthest sums seen stand.
class ProgressLine {
public:
  explicit ProgressLine(std::size_t workers = 1) : several_(workers > 1) {}
  // `position` as ProgressPercent takes it; not looked at with several workers.
  std::string Text(const JobProgress& progress, long position);

private:
  bool several_;
  std::size_t file_ = 0, track_ = 0;
  long position_ = -1;
  std::size_t tracksDone_ = 0, spokenDone_ = 0;
};

// ---- Tracks ----

// The wave file's sizes are 32-bit: no file may grow past 4 GiB.
inline constexpr unsigned long long kWavLimitBytes = 0xFFFFFFFFull;
// How long a voice takes over a kana, over a kanji and at a pause (a comma, a sentence end)
// at one rate: a kanji is two or three sounds and a pause can be as long as several kana,
// and texts differ in how many of each they hold, so one figure a character misjudges a
// novel dense in kanji and commas by half.
struct VoicePace {
  double kanaSeconds = 0;
  double kanjiSeconds = 0;
  double pauseSeconds = 0;
  bool known() const { return kanaSeconds > 0 && kanjiSeconds > 0; }
};
// Slower than any voice: for deciding without measuring that a text is far too short to
// come near the limit, and for keeping under it when a voice cannot be measured.
inline constexpr VoicePace kSlowestPace{1.0, 3.0, 3.0};
// What a length cut assumes when the voice cannot be measured.
inline constexpr VoicePace kTypicalPace{0.15, 0.35, 0.6};

// Bytes a second of speech takes at a RecSAPI format code; 0 for a code that names no format.
unsigned long BytesPerSecondOfCode(int formatCode);
// Seconds of speech a text takes at a pace.
double EstimatedSeconds(const text::SpokenMix& mix, const VoicePace& pace);
// The longest a track may be, in the plan's kana, at the pace and format so that its wave
// file stays under `limitBytes`, with a margin for the estimate. 0 when nothing limits it (no
// known format or pace).
double MaxTrackLength(const VoicePace& pace, int formatCode, unsigned long long limitBytes);
// The plan's length of `minutes` of speech at the pace, and its weight of a kanji.
double LengthForMinutes(const VoicePace& pace, int minutes);
inline double KanjiWeight(const VoicePace& pace) { return pace.known() ? pace.kanjiSeconds / pace.kanaSeconds : 1.0; }
inline double PauseWeight(const VoicePace& pace) { return pace.known() ? pace.pauseSeconds / pace.kanaSeconds : 1.0; }
// Whether a text could pass the limit at the slowest pace: only then is the voice's pace
// worth measuring for it.
bool MayPassLimit(const text::SpokenMix& mix, int formatCode, unsigned long long limitBytes);

// The length of the speech in a wave file's bytes, from its format and data chunks; nothing
// when they cannot be found. What measures a voice's pace.
std::optional<double> WaveSeconds(std::string_view bytes);
// The same from the start of a file (its header at least) and the file's size, for a file too
// large to read whole.
std::optional<double> WaveSecondsOfFile(std::string_view head, unsigned long long fileSize);
// The length of an MP3 file's sound as a player counts it: its layer III frames from the
// start (after an ID3v2 tag) to the first that is none, less the encoder's tag frame; nothing
// when it holds no frame.
std::optional<double> Mp3Seconds(std::string_view bytes);
// The samples a voice's pace is measured on (Shift_JIS), natural prose each heavy in one
// kind: a sentence nearly all kana, a run of kanji compounds, and short kana sentences full
// of commas and sentence ends.
std::string KanaPaceSample();
std::string KanjiPaceSample();
std::string PausePaceSample();
// The pace from the seconds each sample took; unknown when they are no use (a voice that
// made nearly nothing, or figures at or below nothing).
VoicePace PaceOf(double kanaSampleSeconds, double kanjiSampleSeconds, double pauseSampleSeconds);

// The path of track `index` (1-based) of `count` made from a recording's path: "_01" before
// ".wav", with as many digits as the count needs and at least two. One track keeps the path.
std::string TrackPath(const std::string& wavPath, std::size_t index, std::size_t count);

// How a run of the converter ended.
struct ProcessRun {
  enum class End { NotStarted, Exited, Cancelled };
  End end = End::NotStarted;
  unsigned long exitCode = 0;  // when it exited
};

// How a recording ended: the whole text is in its file; a cancel stopped the voice part-way
// (the file is unfinished); or the text could not all be written (the stream refused to
// grow, the disk is full: the file holds what was spoken).
enum class RecordEnd { Complete, Stopped, Incomplete };

// What one recording call wrote.
struct TrackRecording {
  TrackRecording() = default;
  TrackRecording(RecordEnd end_, long long bytes_, std::vector<long long> marks_ = {})
      : end(end_), bytes(bytes_), marks(std::move(marks_)) {}
  RecordEnd end = RecordEnd::Complete;
  long long bytes = -1;  // the wave file's size as the call left it; -1 when there is none
  // A book's track: where the voice reached the mark before each sentence, as byte offsets
  // in the file's sample data; -1 for a mark it did not report (or every one, for a voice
  // that reports none).
  std::vector<long long> marks;
};

// What the job needs from the platform. Every call is made from one of the job's workers,
// which read no setting of the program's: what the user chose comes in the job's settings.
// With several workers the calls of the recording stage come from all of them at once.
class JobPlatform {
public:
  virtual ~JobPlatform() = default;
  virtual bool CancelRequested() = 0;
  virtual void ClearCancelRequest() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Size in bytes; -1 when there is no such file.
  virtual long long FileSize(const std::string& path) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
  // Writes the bytes as the whole of a new file, or of the file it replaces; false when that
  // failed, leaving no file of that name.
  virtual bool WriteFile(const std::string& path, std::string_view bytes) = 0;
  virtual LocalTime Now() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // Reads the source and takes it through the passes before the markup, with the job's
  // character code, clean-up and dictionary; false when it cannot be read.
  virtual bool Decode(const Source& source, const JobSettings& settings, text::PreparedText& text) = 0;
  // Speaks the text with the job's voice into the wave file; returns when it is written, or
  // within a second of a cancel request, which stops the voice, or of StopRecordings.
  virtual TrackRecording Record(const std::string& wavPath, const std::u16string& text, bool xml, int formatCode) = 0;
  // Record for a book's track: the text is SAPI XML with the marks <bookmark mark="0"/> to
  // `marks` - 1, and the recording also says where each was reached. A platform that cannot
  // tell records as Record does and leaves them unknown.
  virtual TrackRecording RecordMarked(const std::string& wavPath, const std::u16string& text, int formatCode,
                                      std::size_t marks) {
    (void)marks;
    return Record(wavPath, text, true, formatCode);
  }
  // The length of an audio file of a book as a player takes it (a wave file by its header, an
  // MP3 by its frames); nothing when it cannot be read.
  virtual std::optional<double> AudioSeconds(const std::string& path) {
    (void)path;
    return std::nullopt;
  }
  // A book is made in a folder of its own and moved into place whole. A platform without
  // folders makes no book.
  virtual bool CreateFolder(const std::string& path) {
    (void)path;
    return false;
  }
  // False when it could not be moved; nothing exists at `to` before.
  virtual bool MoveFolder(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return false;
  }
  // Removes the files directly inside the folder, then the folder: a book's folder holds no
  // other.
  virtual void RemoveFolder(const std::string& path) { (void)path; }
  // Stops every recording running now, as a cancel would (each returns Stopped), without
  // asking to cancel: a job of several workers calls it when one track failed, so that the
  // others do not go on for nothing. A platform that records one at a time is never asked;
  // one that stops nothing only makes the job wait for the others to finish, and keeps them.
  virtual void StopRecordings() {}
  // A voice's pace, measured once for a voice and rate and kept; unknown when it cannot be
  // measured. Voice 1 without settings; voice 2, given its settings, as its markup makes it
  // speak inside voice 1's recording.
  virtual VoicePace MeasuredPace(const std::optional<text::Voice2Settings>& voice2) = 0;
  // Called as each track starts, from the worker that records it, and with several workers
  // also as each is finished (naming that track), so that the job's sums reach their totals;
  // the dialog shows it. Calls never overlap, and come in the order their sums were taken.
  virtual void ShowProgress(const JobProgress& progress) = 0;
  // The speech library's tear-down form: nothing is spoken.
  virtual void AbortRecording() = 0;
  // Runs the converter's command line hidden and waits until it exits, or until a cancel is
  // requested: then it ends the converter and waits until it is gone.
  virtual ProcessRun RunProcess(const std::string& commandLine) = 0;
};

// The files of a book stay well under the hour past which some players drift on an MP3; the
// plan's estimate of a voice's pace may be off by a few minutes.
inline constexpr int kBookFileMinutes = 45;

struct JobConfig {
  std::string dataFolder;
  std::string converterPath;
  // The largest wave file the job may make; lowered by the tests.
  unsigned long long wavLimitBytes = kWavLimitBytes;
  JobSettings settings;
  // How many tracks are recorded at once.
  std::size_t workers = 1;
  // The program and its version, as a book names what made it.
  std::string generator = "Recitara";
};

// The workers of a job from the stored "同時に録音する数": 1, 2, 3, 4, 6 or 8 as they stand;
// 0 (自動), and any value that is no row's, as many as the machine's logical processors, at
// most 8 (more rarely helps a voice and each worker holds a voice and a file open), and at
// least 1.
inline constexpr std::size_t kMostAutomaticWorkers = 8;
std::size_t WorkersOf(int stored, unsigned logicalProcessors);

// Failed: a recording could not be written whole (the stream refused to grow, the disk is
// full); the job stopped there and kept what it had.
enum class JobEnd { Finished = 1, Cancelled = 2, Failed = 3 };

// ---- Stage 1: the plan ----
// Every source is read, decoded and cut before anything is recorded, and every track knows
// where it comes from, what it speaks and where it goes.

struct PlannedTrack {
  std::size_t source = 0;  // in JobPlan::sources
  // A book's track: its sentences, each of which its text marks, in order and covering it.
  std::vector<text::TrackRange> sentences;
  std::size_t number = 1;  // 1-based, within its source
  text::TrackRange range;  // of its source's prepared text
  std::vector<text::AozoraHeading> headings;  // those that stand in it, as offsets of the source's text
  std::string wavPath;
  std::size_t spoken = 0;  // spoken characters
  double estimatedSeconds = 0;
};

// Where a source's talking book goes and what it is called (Shift_JIS). Its tracks are
// recorded into `building`, beside `folder`, which takes its place once the book is whole.
struct BookPlace {
  std::string folder;
  std::string building;
  std::string title;
  std::string creator;  // empty when the text does not say
};

struct PlannedSource {
  std::size_t position = 0;  // in the job's sources
  std::optional<BookPlace> book;
  Source source;
  text::PreparedText text;  // released once the source is finished
  std::size_t firstTrack = 0;  // in JobPlan::tracks
  std::size_t trackCount = 0;
  bool splitForLimit = false;  // the limit alone cut it into more than one
  std::size_t spoken = 0;
};

struct JobPlan {
  int formatCode = 0;
  bool mp3 = false;
  bool book = false;  // every source becomes a talking book
  std::optional<text::Voice2Settings> voice2;  // each track's text is marked up for it
  std::size_t sourceCount = 0;                 // the job's sources, those skipped too
  std::vector<PlannedSource> sources;
  std::vector<PlannedTrack> tracks;  // by source, then by number
  std::vector<std::size_t> skipped;  // positions of the sources that could not be read
  bool cancelled = false;            // a request came while the sources were read
};

// The tracks of a decoded source by the job's settings; one track when nothing cuts it.
// `splitForLimit` says whether the limit alone made it more than one. The paces used are
// given back for the tracks' estimates.
std::vector<text::TrackRange> PlanSourceTracks(const text::PreparedText& text, int formatCode,
                                               const JobConfig& config, JobPlatform& platform,
                                               bool& splitForLimit, VoicePace* usedPace = nullptr);

// Chooses the output paths of a source's `count` tracks. A text entry takes its plain names
// unless one of them is taken, then time-stamped ones; the clipboard always time-stamped
// ones: a set is never mixed. A name is taken when its wave file exists, or in MP3 mode its
// MP3 file too, or when the job has already given it to another source (`claimed`, names
// compared as Windows does, ignoring the case of letters). A time-stamped set that is taken
// waits for the next second and is formed again. Returns the paths and whether they are
// time-stamped.
std::pair<std::vector<std::string>, bool> ChooseTrackPaths(const Source& source, std::size_t count, bool mp3Mode,
                                                           const JobConfig& config, JobPlatform& platform,
                                                           const std::set<std::string>* claimed = nullptr);
// A path as the job compares it with the names it has given: ASCII letters folded, the
// bytes of double-byte characters as they are.
std::string FoldedPath(std::string_view path);

// The book of a source: its folder named as its recording would be, without an extension
// (the plain name, or the time-stamped one when the plain is taken), and whether it is
// time-stamped. A name is taken when anything stands there or at its building folder, or the
// job has given it already (`claimed`, folded). The building folder is the name and ".tmp".
std::pair<std::string, bool> ChooseBookFolder(const Source& source, const JobConfig& config, JobPlatform& platform,
                                              const std::set<std::string>* claimed = nullptr);
std::string BuildingFolderOf(const std::string& bookFolder);
// A book's audio file k (1-based) in its folder: "a001.wav", ..., lower-case 8.3 names.
std::string BookAudioName(std::size_t k);
// The title and author a book takes from its text: an Aozora text's first two lines with
// something on them (title, author); for any other text the file name without its extension,
// or for the clipboard "クリップボードのテキスト" and the date, with no author. Shift_JIS.
std::pair<std::string, std::string> BookTitleOf(const Source& source, const text::PreparedText& text,
                                                const LocalTime& now);
// A text that is no Aozora text has its title put before it as a line of its own, so that a
// book's first sentence is always its title as spoken, and takes the headings that a plain
// text plainly has. An Aozora text is left as it is.
void PrepareBookText(text::PreparedText& text, const std::string& title);

// Reads, decodes and cuts every source in order and names every track. A source that cannot
// be read is skipped. After each source is decoded the cancel request is looked at: a
// request stops the plan there (it is cleared, and nothing has been written).
JobPlan PlanJob(const std::vector<Source>& sources, const JobConfig& config, JobPlatform& platform);

// ---- Stage 2: recording ----

// The UTF-16 text a planned track speaks (SAPI XML when voice 2 is on): what the job hands
// the voice, and what the native tool prints for it.
std::u16string TrackSpeech(const JobPlan& plan, std::size_t track);

// The tracks of a plan waiting to be recorded, taken one at a time by the workers that
// record them, from any of them at once. For one worker in the plan's order; for several the
// longest first (by their estimates, the plan's order among equals), so that the job does
// not end waiting on one long track spoken alone while the other workers are idle.
class TrackQueue {
public:
  explicit TrackQueue(const JobPlan& plan, std::size_t workers = 1);
  // The next track to record; none once the queue is empty or stopped.
  std::optional<std::size_t> Take();
  void Stop();

private:
  std::mutex mutex_;
  std::vector<std::size_t> order_;
  std::size_t next_ = 0;
  bool stopped_ = false;
};

// The file a track left and how it came to be.
struct TrackFile {
  std::size_t track = 0;  // in JobPlan::tracks
  std::string path;       // the file that stands for it now: its wave file, or its MP3
  TrackRecording recording;
};

// ---- Stage 3: the outputs ----

// What the job makes of a source's tracks besides their wave files. The job hands each
// track over as soon as it is written whole and each source once its last track is, its
// files in track order. With several workers these calls come from whichever worker wrote
// the track (or the source's last track), several at once: an output must be safe for that.
// A worker that finds the job ending (a cancel, a failure elsewhere) makes no new call.
class SourceOutput {
public:
  // Failed: what the output makes could not be made (a book that could not be written); the
  // job ends as failed.
  enum class Step { Done, Cancelled, Failed };
  virtual ~SourceOutput() = default;
  // May replace the track's file (`file.path` then names what stays).
  virtual Step TrackWritten(const JobPlan& plan, TrackFile& file, JobPlatform& platform) = 0;
  virtual Step SourceWritten(const JobPlan& plan, const PlannedSource& source, std::vector<TrackFile>& files,
                             JobPlatform& platform) = 0;
};

// MP3 mode's conversion, track by track as each is written, so that a cancel keeps every
// finished track as an MP3. The wave file is deleted only when the converter exited with 0
// and left a non-empty MP3 file; otherwise whatever the converter left under the MP3 name
// goes, since that name was free when the track was given it. Without a converter the
// wave files stay and `missing` says so.
class Mp3Output final : public SourceOutput {
public:
  explicit Mp3Output(std::string converterPath) : converterPath_(std::move(converterPath)) {}
  Step TrackWritten(const JobPlan& plan, TrackFile& file, JobPlatform& platform) override;
  Step SourceWritten(const JobPlan&, const PlannedSource&, std::vector<TrackFile>&, JobPlatform&) override {
    return Step::Done;
  }
  // Set by whichever worker found the converter missing; read once the workers are done.
  std::atomic<bool> missing{false};

private:
  std::string converterPath_;
};

// Each source's talking book, made once its last track is written: the ncc.html, SMIL files
// and content document written into the building folder beside the audio, which then moves
// into place. A sentence whose mark the voice did not report joins the one before it, and a
// heading whose mark is missing joins the section before it, so a book is always whole;
// `marksMissing` says that happened.
class DaisyOutput final : public SourceOutput {
public:
  DaisyOutput(const JobConfig& config) : config_(config) {}
  Step TrackWritten(const JobPlan&, TrackFile&, JobPlatform&) override { return Step::Done; }
  Step SourceWritten(const JobPlan& plan, const PlannedSource& source, std::vector<TrackFile>& files,
                     JobPlatform& platform) override;
  std::atomic<bool> marksMissing{false};

private:
  const JobConfig& config_;
};

struct SourceResult {
  std::size_t position = 0;      // in the job's sources
  std::string book;              // a talking book: its folder, once it is in place
  std::vector<TrackFile> files;  // the tracks it kept, in order
  bool finished = false;         // every track written and every output made
};

struct JobOutcome {
  JobEnd end = JobEnd::Finished;
  std::vector<std::size_t> recorded;  // positions of the sources that were recorded
  std::vector<std::size_t> skipped;   // positions of the sources that could not be read
  bool converterMissing = false;      // MP3 mode found no converter: wave files were kept
  std::size_t tracks = 0;             // track files made, one for each source that was not cut
  bool splitForLimit = false;         // a source was cut only to keep its files under the limit
  std::string incompleteFile;         // when it failed: the wave file that holds only part of its text
  std::string bookNotMade;            // when it failed: the book that could not be made
  std::string firstFile;              // the first file it made and kept (a track's wave or MP3, a book's folder); none: empty
  bool marksMissing = false;          // a book's voice did not tell where some sentences began
  std::vector<SourceResult> sources;  // what each source that got so far left
};

// Whether the end of a finished job tells how many tracks it made: when any source was cut.
inline bool AnnouncesTracks(const JobOutcome& outcome) { return outcome.tracks > outcome.recorded.size(); }

// Records the plan's tracks from the queue and hands each to the outputs, each source's as
// soon as its last track is written. One worker records on the calling thread; more record
// on as many threads at once, and the call returns once they all have ended. Check points:
//   while a track is spoken (the platform stops the voice): that track's file is deleted;
//   after a track was spoken whole, and while an output runs (the converter is ended): the
//   track's wave file stays.
// A request found ends the job as cancelled: every worker stops within its recording, and
// once all have, the request is cleared. A track whose text could not all be written ends
// the job as failed, keeping that file as it is (no output) and every track finished; the
// other workers' recordings are stopped (StopRecordings) and their unfinished files go. A
// track finished while the job is ending stays as its wave file, handed to no output. The
// outcome is the same whichever worker wrote what: sources in their order, files in track
// order.
JobOutcome RecordPlan(JobPlan& plan, TrackQueue& queue, const std::vector<SourceOutput*>& outputs,
                      JobPlatform& platform, std::size_t workers = 1);

// The whole job: at the start a pending request records nothing (the speech library's
// tear-down); then the plan, the recording and the outputs; then the final pause, after
// which a request changes nothing on disk, since every track is finished: a finished track
// is never deleted.
JobOutcome RunRecordingJob(const std::vector<Source>& sources, const JobConfig& config, JobPlatform& platform);

// The waits the job makes: after choosing a time-stamped name for a text entry, and before
// it ends.
inline constexpr int kTimeStampPauseMs = 500;
inline constexpr int kFinalPauseMs = 1000;

}  // namespace recording
