// The job's third stage: what is made of the tracks once they are written.
#include "recording_core.h"

namespace recording {

SourceOutput::Step Mp3Output::TrackWritten(const JobPlan&, TrackFile& file, JobPlatform& platform) {
  if (!platform.FileExists(converterPath_)) {
    missing = true;
    return Step::Done;
  }
  const std::string wavPath = file.path;
  const std::string mp3Path = Mp3PathOf(wavPath);
  const ProcessRun run = platform.RunProcess(ConverterCommandLine(converterPath_, wavPath, mp3Path));
  // Only a converter that says it succeeded and left something to play replaces the wave
  // file; anything else keeps the recording as it is, and takes away what a failed or ended
  // converter left, lest it be listed and keep the name taken.
  if (run.end == ProcessRun::End::Exited && run.exitCode == 0 && platform.FileSize(mp3Path) > 0) {
    platform.RemoveFile(wavPath);
    file.path = mp3Path;
  } else if (platform.FileExists(mp3Path)) {
    platform.RemoveFile(mp3Path);
  }
  return run.end == ProcessRun::End::Cancelled ? Step::Cancelled : Step::Done;
}

}  // namespace recording
