// The job's second stage, the recording of the planned tracks, and the job as a whole.
#include <algorithm>

#include "recording_core.h"

namespace recording {

std::u16string TrackSpeech(const JobPlan& plan, std::size_t track) {
  const PlannedTrack& t = plan.tracks[track];
  return text::TrackText(plan.sources[t.source].text, t.range, plan.voice2);
}

TrackQueue::TrackQueue(const JobPlan& plan) : order_(plan.tracks.size()) {
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
}

std::optional<std::size_t> TrackQueue::Take() {
  if (stopped_ || next_ >= order_.size()) return std::nullopt;
  return order_[next_++];
}

namespace {

// What the job has left on disk so far, source by source, and how it ends.
class JobRecord {
public:
  explicit JobRecord(const JobPlan& plan) : results_(plan.sources.size()) {
    outcome_.skipped = plan.skipped;
    for (std::size_t s = 0; s < plan.sources.size(); ++s) results_[s].position = plan.sources[s].position;
  }
  void Keep(std::size_t source, TrackFile file) {
    if (outcome_.firstFile.empty()) outcome_.firstFile = file.path;
    results_[source].files.push_back(std::move(file));
  }
  void SourceFinished(const PlannedSource& source, std::size_t index) {
    results_[index].finished = true;
    outcome_.recorded.push_back(source.position);
    outcome_.splitForLimit = outcome_.splitForLimit || source.splitForLimit;
  }
  JobOutcome End(JobEnd end) {
    outcome_.end = end;
    for (SourceResult& result : results_) {
      outcome_.tracks += result.files.size();
      if (result.finished || !result.files.empty()) outcome_.sources.push_back(std::move(result));
    }
    return std::move(outcome_);
  }
  std::vector<TrackFile>& FilesOf(std::size_t source) { return results_[source].files; }
  JobOutcome& outcome() { return outcome_; }

private:
  JobOutcome outcome_;
  std::vector<SourceResult> results_;
};

}  // namespace

JobOutcome RecordPlan(JobPlan& plan, TrackQueue& queue, const std::vector<SourceOutput*>& outputs,
                      JobPlatform& platform) {
  JobRecord record(plan);
  auto cancelled = [&]() {
    queue.Stop();
    platform.ClearCancelRequest();
    return record.End(JobEnd::Cancelled);
  };
  std::vector<std::size_t> spokenDone(plan.sources.size(), 0);
  std::vector<std::size_t> written(plan.sources.size(), 0);
  while (const std::optional<std::size_t> next = queue.Take()) {
    const PlannedTrack& track = plan.tracks[*next];
    PlannedSource& source = plan.sources[track.source];
    const std::u16string spoken = TrackSpeech(plan, *next);
    platform.ShowProgress({source.position + 1, plan.sourceCount, track.number, source.trackCount, source.spoken,
                           spokenDone[track.source], track.spoken, spoken.size()});
    TrackFile file{*next, track.wavPath, platform.Record(track.wavPath, spoken, plan.voice2.has_value(), plan.formatCode)};
    spokenDone[track.source] += track.spoken;
    switch (file.recording.end) {
      case RecordEnd::Stopped:
        // The finished tracks stay; the one the cancel cut short goes.
        platform.RemoveFile(track.wavPath);
        return cancelled();
      case RecordEnd::Incomplete: {
        // Whatever the estimate said, the file could not take the whole text: the job must
        // not go on as if it had, nor take away what was written.
        queue.Stop();
        platform.ClearCancelRequest();
        record.outcome().incompleteFile = track.wavPath;
        record.Keep(track.source, std::move(file));
        return record.End(JobEnd::Failed);
      }
      case RecordEnd::Complete: break;
    }
    if (platform.CancelRequested()) {
      // The track was finished before the request was seen: it stays, as a wave file.
      record.Keep(track.source, std::move(file));
      return cancelled();
    }
    bool stopped = false;
    for (SourceOutput* output : outputs)
      stopped = stopped || output->TrackWritten(plan, file, platform) == SourceOutput::Step::Cancelled;
    record.Keep(track.source, std::move(file));
    if (stopped) return cancelled();

    if (++written[track.source] < source.trackCount) continue;
    // One worker writes a source's tracks in order, so its files stand in order too.
    for (SourceOutput* output : outputs)
      stopped = stopped || output->SourceWritten(plan, source, record.FilesOf(track.source), platform) ==
                               SourceOutput::Step::Cancelled;
    if (stopped) return cancelled();
    record.SourceFinished(source, track.source);
    // Its text is no longer needed: a job of many novels holds one at a time while it records.
    source.text = text::PreparedText();
  }
  return record.End(JobEnd::Finished);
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
  TrackQueue queue(plan);
  Mp3Output mp3(config.converterPath);
  std::vector<SourceOutput*> outputs;
  if (plan.mp3) outputs.push_back(&mp3);
  JobOutcome outcome = RecordPlan(plan, queue, outputs, platform);
  outcome.converterMissing = mp3.missing;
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
