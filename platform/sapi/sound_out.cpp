#include "sound_out.h"

#include "audio.h"

namespace standin {

HRESULT SoundOut::Open() {
  if (device_) return S_OK;
  done_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!done_) return HRESULT_FROM_WIN32(GetLastError());
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = sapi::kDeviceRate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = sapi::kDeviceRate * 2;
  MMRESULT rc = waveOutOpen(&device_, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(done_.get()), 0, CALLBACK_EVENT);
  if (rc != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

bool SoundOut::Play(const std::vector<float>& samples, const StopCheck& stopped) {
  if (!device_ || samples.empty()) return !stopped();
  std::vector<uint8_t> pcm = sapi::EncodePcm(samples, {sapi::kDeviceRate, 16, 1});
  WAVEHDR hdr{};
  hdr.lpData = reinterpret_cast<LPSTR>(pcm.data());
  hdr.dwBufferLength = static_cast<DWORD>(pcm.size());
  if (waveOutPrepareHeader(device_, &hdr, sizeof(hdr)) != MMSYSERR_NOERROR) return !stopped();
  bool ok = true;
  if (waveOutWrite(device_, &hdr, sizeof(hdr)) == MMSYSERR_NOERROR) {
    while (!(hdr.dwFlags & WHDR_DONE)) {
      if (stopped()) {
        waveOutReset(device_);  // returns the buffer at once
        ok = false;
      }
      WaitForSingleObject(done_.get(), 20);
    }
  }
  waveOutUnprepareHeader(device_, &hdr, sizeof(hdr));
  return ok && !stopped();
}

void SoundOut::Pause() {
  if (device_) waveOutPause(device_);
}

void SoundOut::Resume() {
  if (device_) waveOutRestart(device_);
}

void SoundOut::Close() {
  if (!device_) return;
  waveOutReset(device_);
  waveOutClose(device_);
  device_ = nullptr;
}

}  // namespace standin
