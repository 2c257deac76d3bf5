// A recording job's platform on Windows: files, the clock, the speech library, the converter,
// the measured paces kept in the registry, and the progress the dialog shows. Made by the
// job's worker with the settings the job took when it started; it reads no control. Its
// recording calls may come from several workers at once: what they share is the speech
// library, whose recordings are each their own, and the job's cancel event.
#pragma once
#include <windows.h>

#include <string>

#include "recording/recording_core.h"
#include "recording/speech_binding.h"

class Win32JobPlatform final : public recording::JobPlatform {
public:
  Win32JobPlatform(HWND mainWindow, SpeechRecorder& speech, const recording::JobSettings& settings)
      : mainWindow_(mainWindow), speech_(speech), settings_(settings) {}

  bool CancelRequested() override;
  void ClearCancelRequest() override;
  bool FileExists(const std::string& path) override;
  long long FileSize(const std::string& path) override;
  void RemoveFile(const std::string& path) override;
  bool WriteFile(const std::string& path, std::string_view bytes) override;
  recording::LocalTime Now() override;
  void Sleep(int milliseconds) override;
  bool Decode(const recording::Source& source, const recording::JobSettings& settings, text::PreparedText& text) override;
  recording::TrackRecording Record(const std::string& wavPath, const std::u16string& text, bool xml,
                                   int formatCode) override;
  recording::TrackRecording RecordMarked(const std::string& wavPath, const std::u16string& text, int formatCode,
                                         std::size_t marks) override;
  std::optional<double> AudioSeconds(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool MoveFolder(const std::string& from, const std::string& to) override;
  void RemoveFolder(const std::string& path) override;
  void StopRecordings() override;
  void AbortRecording() override;
  recording::VoicePace MeasuredPace(const std::optional<text::Voice2Settings>& voice2) override;
  void ShowProgress(const recording::JobProgress& progress) override;
  recording::ProcessRun RunProcess(const std::string& commandLine) override;

  // A pace was measured but could not be kept in the registry: the next job measures again.
  bool paceNotKept() const { return paceNotKept_; }

private:
  RecordingVoice Voice() const;
  std::string PaceName(const std::optional<text::Voice2Settings>& voice2) const;
  double SampleSeconds(const std::string& sample, const std::optional<text::Voice2Settings>& voice2);

  HWND mainWindow_;
  SpeechRecorder& speech_;
  const recording::JobSettings& settings_;
  bool paceNotKept_ = false;
};
