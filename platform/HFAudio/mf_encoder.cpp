// Encoding with the system's MP3 encoder through a Media Foundation sink writer, which finds
// the encoder for the MP3 container and writes the file.
#include <windows.h>

#include <initguid.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <string>
#include <vector>

#include "encoders.h"
#include "scoped_win.h"

namespace {

std::string Hr(const char* what, HRESULT hr) {
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string(what) + " failed (" + code + ")";
}

class MfSession {
public:
  MfSession() : hr_(MFStartup(MF_VERSION, MFSTARTUP_LITE)) {}
  MfSession(const MfSession&) = delete;
  MfSession& operator=(const MfSession&) = delete;
  ~MfSession() { if (SUCCEEDED(hr_)) MFShutdown(); }
  HRESULT hr() const { return hr_; }

private:
  HRESULT hr_;
};

}  // namespace

bool EncodeWithMediaFoundation(const std::wstring& wavPath, const hfaudio::WavInfo& info,
                               const std::wstring& mp3Path, std::string& error) {
  if (info.bitsPerSample != 16) {
    error = "the system's MP3 encoder takes 16-bit samples only";
    return false;
  }
  scoped::ComInit com(COINIT_MULTITHREADED);
  MfSession session;
  if (FAILED(session.hr())) {
    error = Hr("starting Media Foundation", session.hr());
    return false;
  }
  scoped::ComPtr<IMFAttributes> attributes;
  HRESULT hr = MFCreateAttributes(attributes.put(), 1);
  if (SUCCEEDED(hr)) hr = attributes->SetGUID(MF_TRANSCODE_CONTAINERTYPE, MFTranscodeContainerType_MP3);
  scoped::ComPtr<IMFSinkWriter> writer;
  if (SUCCEEDED(hr)) hr = MFCreateSinkWriterFromURL(mp3Path.c_str(), nullptr, attributes.get(), writer.put());
  if (FAILED(hr)) {
    error = Hr("creating the MP3 file writer", hr);
    return false;
  }

  scoped::ComPtr<IMFMediaType> output;
  hr = MFCreateMediaType(output.put());
  if (SUCCEEDED(hr)) hr = output->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  if (SUCCEEDED(hr)) hr = output->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_MP3);
  if (SUCCEEDED(hr)) hr = output->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, info.channels);
  if (SUCCEEDED(hr)) hr = output->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, info.sampleRate);
  if (SUCCEEDED(hr)) hr = output->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, hfaudio::kBitRateKbps * 1000 / 8);
  if (SUCCEEDED(hr)) hr = output->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, 1);
  DWORD stream = 0;
  if (SUCCEEDED(hr)) hr = writer->AddStream(output.get(), &stream);
  if (FAILED(hr)) {
    error = Hr("choosing 192 kbit/s MP3 output", hr);
    return false;
  }

  scoped::ComPtr<IMFMediaType> input;
  hr = MFCreateMediaType(input.put());
  if (SUCCEEDED(hr)) hr = input->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  if (SUCCEEDED(hr)) hr = input->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
  if (SUCCEEDED(hr)) hr = input->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, info.channels);
  if (SUCCEEDED(hr)) hr = input->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, info.sampleRate);
  if (SUCCEEDED(hr)) hr = input->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, info.bitsPerSample);
  if (SUCCEEDED(hr)) hr = input->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, info.blockAlign);
  if (SUCCEEDED(hr)) hr = input->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, info.sampleRate * info.blockAlign);
  if (SUCCEEDED(hr)) hr = input->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE);
  if (SUCCEEDED(hr)) hr = writer->SetInputMediaType(stream, input.get(), nullptr);
  if (FAILED(hr)) {
    error = Hr("finding the system's MP3 encoder for this format", hr);
    return false;
  }
  hr = writer->BeginWriting();
  if (FAILED(hr)) {
    error = Hr("starting the MP3 file", hr);
    return false;
  }

  scoped::FileHandle wav(CreateFileW(wavPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER offset{};
  offset.QuadPart = static_cast<LONGLONG>(info.dataOffset);
  if (!wav || !SetFilePointerEx(wav.get(), offset, nullptr, FILE_BEGIN)) {
    error = "cannot read the samples of the wave file";
    return false;
  }
  // One second at a time; times in 100-nanosecond units.
  const DWORD chunk = info.sampleRate * info.blockAlign;
  std::vector<BYTE> buffer(chunk);
  std::uint64_t left = info.dataSize, framesDone = 0;
  while (left > 0) {
    const DWORD want = static_cast<DWORD>(left < chunk ? left : chunk);
    DWORD got = 0;
    if (!ReadFile(wav.get(), buffer.data(), want, &got, nullptr) || got == 0) {
      error = "cannot read the samples of the wave file";
      return false;
    }
    got -= got % info.blockAlign;
    scoped::ComPtr<IMFMediaBuffer> media;
    hr = MFCreateMemoryBuffer(got, media.put());
    BYTE* data = nullptr;
    if (SUCCEEDED(hr)) hr = media->Lock(&data, nullptr, nullptr);
    if (SUCCEEDED(hr)) {
      CopyMemory(data, buffer.data(), got);
      media->Unlock();
      hr = media->SetCurrentLength(got);
    }
    scoped::ComPtr<IMFSample> sample;
    if (SUCCEEDED(hr)) hr = MFCreateSample(sample.put());
    if (SUCCEEDED(hr)) hr = sample->AddBuffer(media.get());
    const std::uint64_t frames = got / info.blockAlign;
    if (SUCCEEDED(hr)) hr = sample->SetSampleTime(static_cast<LONGLONG>(framesDone * 10000000ull / info.sampleRate));
    if (SUCCEEDED(hr)) hr = sample->SetSampleDuration(static_cast<LONGLONG>(frames * 10000000ull / info.sampleRate));
    if (SUCCEEDED(hr)) hr = writer->WriteSample(stream, sample.get());
    if (FAILED(hr)) {
      error = Hr("encoding", hr);
      return false;
    }
    framesDone += frames;
    left -= got;
    if (got < want) break;
  }
  hr = writer->Finalize();
  if (FAILED(hr)) {
    error = Hr("finishing the MP3 file", hr);
    return false;
  }
  return true;
}
