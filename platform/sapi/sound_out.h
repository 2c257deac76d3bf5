// The sound device, for a voice that has no output stream.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "scoped_win.h"
#include "synth.h"

namespace standin {

class SoundOut {
public:
  SoundOut() = default;
  SoundOut(const SoundOut&) = delete;
  SoundOut& operator=(const SoundOut&) = delete;
  ~SoundOut() { Close(); }

  // 16-bit mono at sapi::kDeviceRate.
  HRESULT Open();
  // Plays the samples and returns when the device has taken them all, or when stopped (the
  // device is then reset, so nothing already queued keeps sounding).
  bool Play(const std::vector<float>& samples, const StopCheck& stopped);
  void Pause();
  void Resume();
  void Close();

private:
  HWAVEOUT device_ = nullptr;
  scoped::KernelHandle done_;
};

}  // namespace standin
