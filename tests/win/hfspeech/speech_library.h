// HFSpeech.dll as the tests load it: by name, freed at the end, as the program does for every
// use; and the environment switches of the SAPI stand-in for one scope.
#pragma once
#include <windows.h>

#include <string>

#include "hfspeech.h"
#include "scoped_win.h"

namespace speechtest {

struct Library {
  scoped::Module module{LoadLibraryA("HFSpeech.dll")};
  template <typename Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
  }
  OpenSAPIFn open = Get<OpenSAPIFn>("OpenSAPI");
  CloseSAPIFn close = Get<CloseSAPIFn>("CloseSAPI");
  GetVoiceSAPIFn get_voices = Get<GetVoiceSAPIFn>("GetVoiceSAPI");
  SetSAPIFn set = Get<SetSAPIFn>("SetSAPI");
  PlaySAPIFn play = Get<PlaySAPIFn>("PlaySAPI");
  PauseSAPIFn pause = Get<PauseSAPIFn>("PauseSAPI");
  ResumeSAPIFn resume = Get<ResumeSAPIFn>("ResumeSAPI");
  StopSAPIFn stop = Get<StopSAPIFn>("StopSAPI");
  RecSAPIFn rec = Get<RecSAPIFn>("RecSAPI");
  RecExSAPIFn rec_ex = Get<RecExSAPIFn>("RecExSAPI");
  RecMarksSAPIFn rec_marks = Get<RecMarksSAPIFn>("RecMarksSAPI");
  RecPositionSAPIFn position = Get<RecPositionSAPIFn>("RecPositionSAPI");
  RecPositionOfSAPIFn position_of = Get<RecPositionOfSAPIFn>("RecPositionOfSAPI");
};

// Sets an environment variable of this process (the stand-in reads it) for one scope.
struct ScopedEnv {
  std::wstring name;
  ScopedEnv(const wchar_t* n, const std::wstring& value) : name(n) { SetEnvironmentVariableW(n, value.c_str()); }
  ~ScopedEnv() { SetEnvironmentVariableW(name.c_str(), nullptr); }
};

}  // namespace speechtest
