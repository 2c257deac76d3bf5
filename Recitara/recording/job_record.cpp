// The job's second stage, the recording of the planned tracks, and the job as a whole.
#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "recording_core.h"

namespace recording {

std::u16string TrackSpeech(const JobPlan& plan, std::size_t track) {
  const PlannedTrack& t = plan.tracks[track];
  if (plan.book) return text::MarkedTrackText(plan.sources[t.source].text, t.sentences, plan.voice2);
  return text::TrackText(plan.sources[t.source].text, t.range, plan.voice2);
}

TrackQueue::TrackQueue(const JobPlan& plan, std::size_t workers) : order_(plan.tracks.size()) {
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  if (workers > 1) {
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      return plan.tracks[a].estimatedSeconds > plan.tracks[b].estimatedSeconds;
    });
  }
}

std::optional<std::size_t> TrackQueue::Take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_ || next_ >= order_.size()) return std::nullopt;
  return order_[next_++];
}

void TrackQueue::Stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
}

namespace {

// The recording stage's bookkeeping, shared by its workers: what the job has left on disk so
// far, source by source, how far it has come, and whether it is ending and how. Every field
// is guarded by the one mutex; the platform and the outputs are called outside it, but for
// the progress reports, which are made under it so that they reach the platform in the order
// their sums were taken.
class Recorder {
public:
  Recorder(JobPlan& plan, TrackQueue& queue, const std::vector<SourceOutput*>& outputs, JobPlatform& platform,
           std::size_t workers)
      : plan_(plan), queue_(queue), outputs_(outputs), platform_(platform), several_(workers > 1),
        results_(plan.sources.size()), spokenDone_(plan.sources.size(), 0), written_(plan.sources.size(), 0) {
    outcome_.skipped = plan.skipped;
    for (std::size_t s = 0; s < plan.sources.size(); ++s) {
      results_[s].position = plan.sources[s].position;
      spokenTotal_ += plan.sources[s].spoken;
    }
  }

  // One worker's loop: takes tracks until the queue is empty or the job is ending. A track
  // is taken and reported at once, so that the reports come in the queue's order.
  void Work() {
    for (;;) {
      std::optional<std::size_t> next;
      std::u16string spoken;
      {
        const Lock lock(mutex_);
        if (ending_ || !(next = queue_.Take())) return;
        spoken = TrackSpeech(plan_, *next);
        Report(*next, spoken.size());
      }
      Track(*next, spoken);
    }
  }

  // A worker that failed by an exception ends the job for the others, which stop as they
  // would for a failed track; the first such exception is the job's.
  void WorkCatching() {
    try {
      Work();
    } catch (...) {
      bool first = false;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        first = BeginEnding(JobEnd::Failed);
      }
      if (first) platform_.StopRecordings();
    }
  }

  JobOutcome Finish() {
    if (error_) std::rethrow_exception(error_);
    const JobEnd end = ending_.value_or(JobEnd::Finished);
    // The request is cleared once every worker is done with it: one cleared early would let
    // a converter still running elsewhere go on.
    if (end != JobEnd::Finished) platform_.ClearCancelRequest();
    outcome_.end = end;
    for (std::size_t s = 0; s < results_.size(); ++s) {
      SourceResult& result = results_[s];
      if (result.finished) outcome_.recorded.push_back(result.position);
      if (result.finished && plan_.sources[s].book) result.book = plan_.sources[s].book->folder;
      if (outcome_.firstFile.empty() && !result.book.empty()) outcome_.firstFile = result.book;
      if (outcome_.firstFile.empty() && !result.files.empty()) outcome_.firstFile = result.files.front().path;
      outcome_.tracks += result.files.size();
      if (result.finished || !result.files.empty()) outcome_.sources.push_back(std::move(result));
    }
    return std::move(outcome_);
  }

private:
  using Lock = std::lock_guard<std::mutex>;

  bool Ending() {
    const Lock lock(mutex_);
    return ending_.has_value();
  }

  // Under the mutex. True for the first end, which is the job's.
  bool BeginEnding(JobEnd end) {
    if (ending_) return false;
    ending_ = end;
    queue_.Stop();
    return true;
  }

  void Cancel() {
    const Lock lock(mutex_);
    BeginEnding(JobEnd::Cancelled);
  }

  // Under the mutex. A source's files stand in track order whatever order they came in.
  void Keep(TrackFile file) {
    std::vector<TrackFile>& files = results_[plan_.tracks[file.track].source].files;
    const auto at = std::upper_bound(files.begin(), files.end(), file.track,
                                     [](std::size_t track, const TrackFile& f) { return track < f.track; });
    files.insert(at, std::move(file));
  }

  // Under the mutex: what the dialog is told as a track starts, or with several workers
  // also as one is finished.
  void Report(std::size_t index, std::size_t units) {
    const PlannedTrack& track = plan_.tracks[index];
    const PlannedSource& source = plan_.sources[track.source];
    platform_.ShowProgress({source.position + 1, plan_.sourceCount, track.number, source.trackCount, source.spoken,
                            spokenDone_[track.source], track.spoken, units, tracksDone_, plan_.tracks.size(),
                            spokenJobDone_, spokenTotal_});
  }

  // Whether every output took the track, or the source; false once one was cancelled (the
  // job is then cancelled), failed (the job fails, its other recordings stopped) or the job
  // is ending, and no later output is called.
  template <typename Call>
  bool AllOutputs(const PlannedSource& source, Call call) {
    for (SourceOutput* output : outputs_) {
      if (Ending()) return false;
      switch (call(*output)) {
        case SourceOutput::Step::Done: break;
        case SourceOutput::Step::Cancelled: Cancel(); return false;
        case SourceOutput::Step::Failed: {
          bool first = false;
          {
            const Lock lock(mutex_);
            first = BeginEnding(JobEnd::Failed);
            if (first && source.book) outcome_.bookNotMade = source.book->folder;
          }
          if (first && several_) platform_.StopRecordings();
          return false;
        }
      }
    }
    return true;
  }

  void Track(std::size_t index, const std::u16string& spoken) {
    const PlannedTrack& track = plan_.tracks[index];
    PlannedSource& source = plan_.sources[track.source];
    TrackFile file{index, track.wavPath,
                   plan_.book ? platform_.RecordMarked(track.wavPath, spoken, plan_.formatCode, track.sentences.size())
                              : platform_.Record(track.wavPath, spoken, plan_.voice2.has_value(), plan_.formatCode)};
    switch (file.recording.end) {
      case RecordEnd::Stopped:
        // The finished tracks stay; the one the cancel (or a failure elsewhere) cut short goes.
        platform_.RemoveFile(track.wavPath);
        Cancel();
        return;
      case RecordEnd::Incomplete: {
        // Whatever the estimate said, the file could not take the whole text: the job must
        // not go on as if it had, nor take away what was written.
        bool first = false;
        {
          const Lock lock(mutex_);
          first = BeginEnding(JobEnd::Failed);
          if (first) {
            outcome_.incompleteFile = track.wavPath;
            Keep(std::move(file));
          }
        }
        if (!first) {
          // The job was already ending: this file is one of the unfinished ones.
          platform_.RemoveFile(track.wavPath);
        } else if (several_) {
          platform_.StopRecordings();
        }
        return;
      }
      case RecordEnd::Complete: break;
    }
    const bool ending = Ending() || platform_.CancelRequested();
    {
      const Lock lock(mutex_);
      spokenDone_[track.source] += track.spoken;
      spokenJobDone_ += track.spoken;
      ++tracksDone_;
      if (several_) Report(index, spoken.size());
      if (ending) {
        // The track was finished before the request was seen: it stays, as a wave file.
        BeginEnding(JobEnd::Cancelled);
        Keep(std::move(file));
        return;
      }
    }
    const bool taken =
        AllOutputs(source, [&](SourceOutput& output) { return output.TrackWritten(plan_, file, platform_); });
    std::vector<TrackFile>* files = nullptr;
    {
      const Lock lock(mutex_);
      Keep(std::move(file));
      // The worker that writes a source's last track hands the source over; the others have
      // kept theirs, so its files are all there and no worker touches them any more.
      if (taken && !ending_ && ++written_[track.source] == source.trackCount) files = &results_[track.source].files;
    }
    if (!files) return;
    if (!AllOutputs(source,
                    [&](SourceOutput& output) { return output.SourceWritten(plan_, source, *files, platform_); }))
      return;
    {
      const Lock lock(mutex_);
      results_[track.source].finished = true;
      outcome_.splitForLimit = outcome_.splitForLimit || source.splitForLimit;
    }
    // Its text is no longer needed: every track of it is written.
    source.text = text::PreparedText();
  }

  JobPlan& plan_;
  TrackQueue& queue_;
  const std::vector<SourceOutput*>& outputs_;
  JobPlatform& platform_;
  const bool several_;

  std::mutex mutex_;
  JobOutcome outcome_;
  std::vector<SourceResult> results_;
  std::vector<std::size_t> spokenDone_;  // by source
  std::vector<std::size_t> written_;     // by source: tracks taken by every output
  std::size_t tracksDone_ = 0, spokenJobDone_ = 0, spokenTotal_ = 0;
  std::optional<JobEnd> ending_;
  std::exception_ptr error_;
};

// A book is whole or not at all: what an unfinished one recorded goes with its building
// folder, and the outcome keeps only the finished books and their files.
void DropUnfinishedBooks(const JobPlan& plan, JobOutcome& outcome, JobPlatform& platform) {
  std::vector<SourceResult> kept;
  for (const PlannedSource& source : plan.sources) {
    const auto result = std::find_if(outcome.sources.begin(), outcome.sources.end(),
                                     [&](const SourceResult& r) { return r.position == source.position; });
    if (result != outcome.sources.end() && result->finished) {
      kept.push_back(std::move(*result));
      continue;
    }
    platform.RemoveFolder(source.book->building);
    // The file that could not be written whole went with it: the book is what failed.
    if (!outcome.incompleteFile.empty() && outcome.incompleteFile.rfind(source.book->building + "\\", 0) == 0) {
      outcome.incompleteFile.clear();
      outcome.bookNotMade = source.book->folder;
    }
  }
  outcome.sources = std::move(kept);
  outcome.tracks = 0;
  outcome.firstFile.clear();
  for (const SourceResult& result : outcome.sources) {
    outcome.tracks += result.files.size();
    if (outcome.firstFile.empty()) outcome.firstFile = result.book;
  }
}

}  // namespace

JobOutcome RecordPlan(JobPlan& plan, TrackQueue& queue, const std::vector<SourceOutput*>& outputs,
                      JobPlatform& platform, std::size_t workers) {
  Recorder recorder(plan, queue, outputs, platform, workers);
  if (workers <= 1) {
    recorder.Work();
    return recorder.Finish();
  }
  std::vector<std::thread> threads;
  threads.reserve(workers);
  try {
    for (std::size_t w = 0; w < workers; ++w) threads.emplace_back([&recorder] { recorder.WorkCatching(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started do the work.
  }
  if (threads.empty()) recorder.WorkCatching();
  for (std::thread& thread : threads) thread.join();
  return recorder.Finish();
}

JobOutcome RunRecordingJob(const std::vector<Source>& sources, const JobConfig& config, JobPlatform& platform) {
  if (platform.CancelRequested()) {
    platform.AbortRecording();
    platform.ClearCancelRequest();
    JobOutcome outcome;
    outcome.end = JobEnd::Cancelled;
    return outcome;
  }
  JobPlan plan = PlanJob(sources, config, platform);
  if (plan.cancelled) {
    JobOutcome outcome;
    outcome.end = JobEnd::Cancelled;
    outcome.skipped = plan.skipped;
    return outcome;
  }
  if (plan.book) {
    for (std::size_t s = 0; s < plan.sources.size(); ++s) {
      if (platform.CreateFolder(plan.sources[s].book->building)) continue;
      for (std::size_t made = 0; made < s; ++made) platform.RemoveFolder(plan.sources[made].book->building);
      JobOutcome outcome;
      outcome.end = JobEnd::Failed;
      outcome.skipped = plan.skipped;
      outcome.bookNotMade = plan.sources[s].book->folder;
      return outcome;
    }
  }
  TrackQueue queue(plan, config.workers);
  Mp3Output mp3(config.converterPath);
  DaisyOutput daisy(config);
  std::vector<SourceOutput*> outputs;
  if (plan.mp3) outputs.push_back(&mp3);
  if (plan.book) outputs.push_back(&daisy);
  JobOutcome outcome = RecordPlan(plan, queue, outputs, platform, config.workers);
  outcome.converterMissing = mp3.missing;
  outcome.marksMissing = daisy.marksMissing;
  if (plan.book) DropUnfinishedBooks(plan, outcome, platform);
  if (outcome.end != JobEnd::Finished) return outcome;

  platform.Sleep(kFinalPauseMs);
  // Every track is finished by now: a late request ends the job as cancelled and keeps them.
  if (platform.CancelRequested()) {
    platform.ClearCancelRequest();
    outcome.end = JobEnd::Cancelled;
  }
  return outcome;
}

}  // namespace recording
