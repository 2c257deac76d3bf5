// A program started as the job starts its converter: hidden, inheriting no handles. The
// converter's tests and benchmark start it the same way, so what they measure is what the
// job runs.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "scoped_win.h"

// The process, or none when it could not be started.
inline scoped::KernelHandle StartHiddenProcess(const std::string& commandLine) {
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return scoped::KernelHandle();
  CloseHandle(info.hThread);
  return scoped::KernelHandle(info.hProcess);
}
