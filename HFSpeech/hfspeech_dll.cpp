// The exports. State: the speaking voice of OpenSAPI/CloseSAPI, and the recording
// format that RecSAPI carries from one call to the next while the library stays loaded.
#include <initguid.h>

#include <windows.h>
#include <sapi.h>

#define HFSPEECH_BUILDING
#include "hfspeech.h"
#include "hfspeech_core.h"
#include "scoped_win.h"
#include "voice_list.h"

namespace {

// SAPI's identifier of a WAVEFORMATEX stream format (SPDFID_WaveFormatEx); MinGW's import
// libraries do not define it.
constexpr GUID kWaveFormatExId = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};
constexpr ULONGLONG kAllEvents = 0xEFFFFFFFFFFFFFFFull;  // SPFEI_ALL_EVENTS

scoped::ComPtr<ISpVoice> g_speaking_voice;

// The voice's input position in the text of the running RecSAPI, -1 while none runs; read
// by RecPositionSAPI on another thread.
volatile LONG g_rec_position = -1;
constexpr DWORD kRecPositionPollMs = 250;

// COM initialisations made by OpenSAPI on a thread and not yet ended by CloseSAPI, one count
// per thread: only these are balanced, so CloseSAPI never ends an apartment that the caller
// started. The count lives in a TLS slot that the library takes when it is loaded and gives
// back when it is freed; a compiler thread_local would take one per load for good.
DWORD g_open_com_slot = TLS_OUT_OF_INDEXES;

int OpenComCount() { return static_cast<int>(reinterpret_cast<INT_PTR>(TlsGetValue(g_open_com_slot))); }
void SetOpenComCount(int count) { TlsSetValue(g_open_com_slot, reinterpret_cast<void*>(static_cast<INT_PTR>(count))); }

// The stream format of the last format code, kept while the library is loaded.
struct RecordingFormat {
  scoped::SrwLock lock;
  GUID id{};
  scoped::Handle<void*, nullptr, scoped::CoTaskMemFreeFn> wave;  // WAVEFORMATEX
};
RecordingFormat g_format;

void AssignFormat(int code) {
  const int number = hfspeech::StreamFormatOfCode(code);
  hfspeech::WaveFormat f;
  if (!number || !hfspeech::PcmFormatOfStreamFormat(number, f)) return;  // a code outside 1..24 keeps the format
  scoped::ExclusiveLock lock(g_format.lock);
  g_format.wave.reset();
  auto* w = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
  if (!w) {
    g_format.id = GUID{};
    return;
  }
  w->wFormatTag = f.format_tag;
  w->nChannels = f.channels;
  w->nSamplesPerSec = f.samples_per_sec;
  w->nAvgBytesPerSec = f.avg_bytes_per_sec;
  w->nBlockAlign = f.block_align;
  w->wBitsPerSample = f.bits_per_sample;
  w->cbSize = f.extra_size;
  g_format.wave.reset(w);
  g_format.id = kWaveFormatExId;
}

// A copy of the held format for one call; false when there is none.
bool CurrentFormat(WAVEFORMATEX& out) {
  scoped::ExclusiveLock lock(g_format.lock);
  if (!IsEqualGUID(g_format.id, kWaveFormatExId) || !g_format.wave) return false;
  out = *static_cast<const WAVEFORMATEX*>(g_format.wave.get());
  return true;
}

}  // namespace

extern "C" {

int __cdecl OpenSAPI() {
  if (SUCCEEDED(CoInitialize(nullptr))) SetOpenComCount(OpenComCount() + 1);
  // A second OpenSAPI replaces the voice; the first one is released, not leaked.
  g_speaking_voice.reset();
  CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, g_speaking_voice.put_void());
  return 1;
}

int __cdecl CloseSAPI() {
  g_speaking_voice.reset();
  if (const int open = OpenComCount(); open > 0) {
    SetOpenComCount(open - 1);
    CoUninitialize();
  }
  return 1;
}

int __cdecl GetVoiceSAPI(HWND list) {
  hfspeech::FillVoiceList(list);
  return 1;
}

int __cdecl SetSAPI(HWND owner, int voice_index, int volume, int rate, int pitch) {
  hfspeech::ApplyVoiceSettings(g_speaking_voice.get(), owner, voice_index, volume, rate, pitch);
  return 1;
}

int __cdecl PlaySAPI(const wchar_t* text, int file_flag, int wait_flag, int xml_flag) {
  if (g_speaking_voice) g_speaking_voice->Speak(text, hfspeech::PlayFlags(file_flag, wait_flag, xml_flag), nullptr);
  return 1;
}

int __cdecl PauseSAPI() {
  if (g_speaking_voice) g_speaking_voice->Pause();
  return 1;
}

int __cdecl ResumeSAPI() {
  if (g_speaking_voice) g_speaking_voice->Resume();
  return 1;
}

int __cdecl StopSAPI() {
  if (g_speaking_voice) g_speaking_voice->Speak(nullptr, hfspeech::kSpeakPurgeBeforeSpeak, nullptr);
  return 1;
}

}  // extern "C"

namespace {

constexpr DWORD kPurgeWaitMs = 5000;

// One recording: the voice speaks asynchronously while this waits, noting how far it has got,
// and stops it at once when the stop event is signalled. Each call owns its voice and stream,
// so a call never tears down the objects of another call that runs at the same time (a voice
// preview next to a recording job).
int Record(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume, int rate,
           int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event) {
  scoped::ComInit com;
  scoped::ComPtr<ISpVoice> voice;
  CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.put_void());
  AssignFormat(format_code);
  if (!voice) return hfspeech::kRecIncomplete;
  hfspeech::ApplyVoiceSettings(voice.get(), owner, voice_index, volume, rate, pitch);

  WAVEFORMATEX format{};
  scoped::ComPtr<ISpStream> stream;
  if (output_path && CurrentFormat(format) &&
      SUCCEEDED(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, stream.put_void()))) {
    if (FAILED(stream->BindToFile(output_path, SPFM_CREATE_ALWAYS, &kWaveFormatExId, &format, kAllEvents)))
      stream.reset();
  }
  int result = hfspeech::kRecIncomplete;
  // Without a file there is nothing to record into: the text is not spoken aloud instead.
  if (stream && SUCCEEDED(voice->SetOutput(stream.get(), TRUE))) {
    InterlockedExchange(&g_rec_position, 0);
    if (SUCCEEDED(voice->Speak(text, hfspeech::RecordFlags(file_flag, xml_flag) | hfspeech::kSpeakAsync, nullptr))) {
      result = hfspeech::kRecComplete;
      // The stop is waited for with the end of the speaking, so it is seen at once; the
      // position is noted between.
      const HANDLE done = voice->SpeakCompleteEvent();
      const HANDLE both[] = {done, stop_event};
      auto speaking = [&] {
        const DWORD rc = done && stop_event ? WaitForMultipleObjects(2, both, FALSE, kRecPositionPollMs) : WAIT_FAILED;
        if (rc == WAIT_FAILED) return voice->WaitUntilDone(kRecPositionPollMs) == S_FALSE;
        return rc != WAIT_OBJECT_0;
      };
      while (speaking()) {
        if (stop_event && WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0) {
          // What is queued and what is being spoken goes; the engine stops at its next piece
          // of work, and the file keeps what was written up to then.
          voice->Speak(nullptr, hfspeech::kSpeakPurgeBeforeSpeak, nullptr);
          voice->WaitUntilDone(kPurgeWaitMs);
          result = hfspeech::kRecStopped;
          break;
        }
        SPVOICESTATUS status{};
        if (SUCCEEDED(voice->GetStatus(&status, nullptr)))
          InterlockedExchange(&g_rec_position, static_cast<LONG>(status.ulInputWordPos));
      }
      // A stream that refused to grow (a full disk, the size a wave file can hold) ends the
      // speaking early with its error.
      SPVOICESTATUS status{};
      if (result == hfspeech::kRecComplete &&
          (FAILED(voice->GetStatus(&status, nullptr)) || FAILED(status.hrLastResult)))
        result = hfspeech::kRecIncomplete;
    }
    InterlockedExchange(&g_rec_position, -1);
  }
  if (stream && FAILED(stream->Close()) && result == hfspeech::kRecComplete) result = hfspeech::kRecIncomplete;
  return result;
}

}  // namespace

extern "C" {

int __cdecl RecSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                    int rate, int pitch, int file_flag, int xml_flag, int abort_flag, int format_code) {
  // Every call owns its objects: the abort form has nothing to tear down.
  if (abort_flag == 1) return 1;
  Record(output_path, text, owner, voice_index, volume, rate, pitch, file_flag, xml_flag, format_code, nullptr);
  return 1;
}

int __cdecl RecExSAPI(const wchar_t* output_path, const wchar_t* text, HWND owner, int voice_index, int volume,
                      int rate, int pitch, int file_flag, int xml_flag, int format_code, HANDLE stop_event) {
  return Record(output_path, text, owner, voice_index, volume, rate, pitch, file_flag, xml_flag, format_code,
                stop_event);
}

int __cdecl RecPositionSAPI() {
  // An exchange that changes nothing: a read that sees the whole value.
  return static_cast<int>(InterlockedCompareExchange(&g_rec_position, -1, -1));
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Without its slot the library could not balance COM: it refuses to load instead.
    g_open_com_slot = TlsAlloc();
    return g_open_com_slot != TLS_OUT_OF_INDEXES;
  }
  if (reason == DLL_PROCESS_DETACH) {
    TlsFree(g_open_com_slot);
    // A voice left open by a caller that never called CloseSAPI is not released here:
    // releasing it would stop its speaking thread under the loader lock. At process exit
    // nothing needs releasing at all.
    (void)g_speaking_voice.detach();
    (void)reserved;
  }
  return TRUE;
}
static_assert(callconv::kIsStdcall<decltype(&DllMain)>, "the loader calls DllMain as stdcall");
