// The file stream: a wave file that a voice writes into. Close (or the last release) writes
// the final sizes, so the file is a correct RIFF WAVE file whatever was spoken into it.
#include "standin.h"

#include <cwchar>
#include <new>
#include <vector>

#include "scoped_win.h"

namespace standin {
namespace {

// What a wave file's 32-bit sizes can hold.
constexpr uint64_t kWaveDataLimit = 0xFFFFFFFFull - sapi::kWavHeaderSize;

// The sample bytes a stream takes before it refuses to grow, as on a full disk: the wave
// file's own limit, or a lower one from RECITARA_SAPI_STREAM_LIMIT for tests.
uint64_t DataLimit() {
  const std::wstring v = EnvironmentValue(L"RECITARA_SAPI_STREAM_LIMIT");
  const unsigned long long n = v.empty() ? 0 : wcstoull(v.c_str(), nullptr, 10);
  return n > 0 && n < kWaveDataLimit ? n : kWaveDataLimit;
}

class SpStream final : public ComObject<ISpStream> {
public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    return QueryAs(riid, out, {&IID_ISequentialStream, &IID_IStream, &IID_ISpStreamFormat, &IID_ISpStream});
  }

  // ISequentialStream: the voice's samples, appended to the data chunk.
  STDMETHODIMP Read(void*, ULONG, ULONG* read) override {
    if (read) *read = 0;
    return STG_E_ACCESSDENIED;
  }
  STDMETHODIMP Write(const void* data, ULONG size, ULONG* written) override {
    scoped::ExclusiveLock lock(lock_);
    if (written) *written = 0;
    if (!file_) return SPERR_UNINITIALIZED;
    if (!data && size) return STG_E_INVALIDPOINTER;
    if (uint64_t(data_bytes_) + size > limit_) return STG_E_MEDIUMFULL;
    DWORD done = 0;
    if (size && !WriteFile(file_.get(), data, size, &done, nullptr)) return STG_E_WRITEFAULT;
    data_bytes_ += done;
    if (written) *written = done;
    return done == size ? S_OK : STG_E_WRITEFAULT;
  }

  // IStream: the position is the number of sample bytes written; only asking for it is served.
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pos) override {
    scoped::ExclusiveLock lock(lock_);
    if (!file_) return SPERR_UNINITIALIZED;
    bool query = move.QuadPart == 0 && (origin == STREAM_SEEK_CUR || origin == STREAM_SEEK_END);
    if (!query) return E_NOTIMPL;
    if (pos) pos->QuadPart = data_bytes_;
    return S_OK;
  }
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP Commit(DWORD) override { return S_OK; }
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    scoped::ExclusiveLock lock(lock_);
    ZeroMemory(stat, sizeof(*stat));
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = data_bytes_;
    stat->grfMode = STGM_WRITE;
    return S_OK;
  }
  STDMETHODIMP Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // ISpStreamFormat
  STDMETHODIMP GetFormat(GUID* id, WAVEFORMATEX** wfex) override {
    scoped::ExclusiveLock lock(lock_);
    if (!id || !wfex) return E_POINTER;
    *wfex = nullptr;
    if (!bound_) {
      *id = GUID{};
      return SPERR_UNINITIALIZED;
    }
    auto* copy = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    if (!copy) return E_OUTOFMEMORY;
    *copy = wfex_;
    *id = kWaveFormatExId;
    *wfex = copy;
    return S_OK;
  }

  // ISpStream
  STDMETHODIMP SetBaseStream(IStream*, REFGUID, const WAVEFORMATEX*) override { return E_NOTIMPL; }
  STDMETHODIMP GetBaseStream(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP BindToFile(LPCWSTR path, SPFILEMODE mode, const GUID* format_id,
                          const WAVEFORMATEX* wfex, ULONGLONG) override {
    scoped::ExclusiveLock lock(lock_);
    if (bound_) return SPERR_ALREADY_INITIALIZED;
    if (!path || !*path) return E_INVALIDARG;
    if (mode != SPFM_CREATE_ALWAYS && mode != SPFM_CREATE) return E_NOTIMPL;  // writing only
    sapi::PcmFormat pcm;
    if (!format_id || !PcmFormatOf(*format_id, wfex, pcm)) return SPERR_UNSUPPORTED_FORMAT;
    scoped::FileHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        mode == SPFM_CREATE_ALWAYS ? CREATE_ALWAYS : OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());
    if (mode == SPFM_CREATE) {
      // Creating keeps nothing of an existing file's content either: start over.
      SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
      SetEndOfFile(file.get());
    }
    auto header = sapi::WavHeader(pcm, 0);
    DWORD done = 0;
    if (!WriteFile(file.get(), header.data(), static_cast<DWORD>(header.size()), &done, nullptr) ||
        done != header.size())
      return STG_E_WRITEFAULT;
    file_ = std::move(file);
    format_ = pcm;
    wfex_ = WAVEFORMATEX{};
    wfex_.wFormatTag = WAVE_FORMAT_PCM;
    wfex_.nChannels = pcm.channels;
    wfex_.nSamplesPerSec = pcm.sample_rate;
    wfex_.nAvgBytesPerSec = pcm.BytesPerSecond();
    wfex_.nBlockAlign = pcm.BlockAlign();
    wfex_.wBitsPerSample = pcm.bits;
    data_bytes_ = 0;
    limit_ = DataLimit();
    bound_ = true;
    return S_OK;
  }
  STDMETHODIMP Close() override {
    scoped::ExclusiveLock lock(lock_);
    if (!bound_) return SPERR_UNINITIALIZED;
    HRESULT hr = Finish();
    bound_ = false;
    return hr;
  }

private:
  ~SpStream() override {
    if (bound_) Finish();
  }

  // Writes the real sizes into the header and closes the file.
  HRESULT Finish() {
    if (!file_) return S_OK;
    HRESULT hr = S_OK;
    auto header = sapi::WavHeader(format_, data_bytes_);
    DWORD done = 0;
    if (SetFilePointer(file_.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !WriteFile(file_.get(), header.data(), static_cast<DWORD>(header.size()), &done, nullptr))
      hr = STG_E_WRITEFAULT;
    file_.reset();
    return hr;
  }

  scoped::SrwLock lock_;
  scoped::FileHandle file_;
  bool bound_ = false;
  sapi::PcmFormat format_;
  WAVEFORMATEX wfex_{};
  uint32_t data_bytes_ = 0;
  uint64_t limit_ = kWaveDataLimit;
};

}  // namespace

HRESULT CreateStream(REFIID riid, void** out) { return CreateObject<SpStream>(riid, out); }

}  // namespace standin
