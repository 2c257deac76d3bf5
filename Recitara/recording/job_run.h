// One recording job from its command to its end, shared by the commands that make it and the
// dialog that starts its worker.
#pragma once
#include <windows.h>

#include <vector>

#include "recording/recording_core.h"
#include "scoped_win.h"

enum class JobKind { AllEntries, SelectedEntry, Clipboard };

// Owned by the user-interface thread, which waits for the worker to end before it reads the
// outcome. The worker reads only what the command put here.
struct Job {
  JobKind kind;
  HWND mainWindow;
  std::vector<recording::Source> sources;
  recording::JobConfig config;  // with the settings as they were when the command came
  int selectedPosition = -1;    // the entry of a selected-entry job
  recording::JobOutcome outcome;
  bool speechMissing = false;
  bool paceNotKept = false;
  scoped::KernelHandle worker;
};

// The job's worker: its argument is the Job.
DWORD WINAPI RecordingWorker(void* job);
