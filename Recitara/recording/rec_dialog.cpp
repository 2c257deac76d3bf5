// RecDialog, the modal dialog a job runs behind: it starts the job's worker, shows and speaks
// where the job stands, and passes the user's cancel on.
#include <string>

#include "app_state.h"
#include "feedback/spoken_feedback.h"
#include "recording/job_run.h"
#include "recording/recording_jobs.h"
#include "recording/speech_binding.h"
#include "resources/resource.h"
#include "scoped_win.h"

namespace {
constexpr char kCancelTitle[] = "テキスト録音のキャンセル";
constexpr char kCancelText[] = "テキスト録音の中断処理を行っています。\n暫くお待ちください。";
// The progress line from the cancel on: the job is winding down, not going on.
constexpr char kStoppingLine[] = "録音を中止しています";
}  // namespace

namespace {
// The dialog's text has the focus: the progress key reaches it, not the dialog.
LRESULT CALLBACK RecTextProc(HWND text, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropA(text, "RecitaraPreviousProc"));
  if (message == WM_GETDLGCODE && lParam) {
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && (key->wParam == VK_SPACE || key->wParam == VK_F5)) return DLGC_WANTMESSAGE;
  }
  if (message == WM_KEYDOWN && (wParam == VK_SPACE || wParam == VK_F5)) {
    SendMessageA(GetParent(text), kRecProgressKeyMessage, 0, 0);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(text, "RecitaraPreviousProc");
    SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return previous ? CallWindowProcA(previous, text, message, wParam, lParam) : DefWindowProcA(text, message, wParam, lParam);
}

constexpr UINT_PTR kProgressTimer = 1;

// The speech library's position function while the job's library is loaded, else null. The
// dialog's thread alone reads and writes it: the worker hands it over and takes it back by
// messages that thread serves, so it can never be called after the library is freed.
SpeechRecorder::PositionFn DialogPosition = nullptr;

// Whether the user has asked to cancel this job; the dialog's thread alone uses it.
bool Stopping = false;

// The line as the dialog last made it, for this job; the dialog's thread alone uses it.
recording::ProgressLine Line;
constexpr UINT kProgressTimerMs = 1000;

// The progress line as it stands, with the voice's position in the current track when the
// speech library tells it and one worker records; empty before the first track starts.
std::string CurrentLine() {
  if (Stopping) return kStoppingLine;
  recording::JobProgress progress;
  {
    scoped::ExclusiveLock lock(RecordingState.progressLock);
    if (!RecordingState.progressKnown) return {};
    progress = RecordingState.progress;
  }
  // With several recordings at once the library's position is only the oldest one's: the
  // line is then the job's sums alone.
  const SpeechRecorder::PositionFn ask = DialogPosition;
  return Line.Text(progress, ask ? ask() : -1);
}

void ShowProgressLine(HWND dialog) {
  const std::string line = CurrentLine();
  // Only a change is written: a screen reader may read a static control's every update.
  if (line != WindowText(GetDlgItem(dialog, IDC_REC_PROGRESS_TEXT)))
    SetDlgItemTextA(dialog, IDC_REC_PROGRESS_TEXT, line.c_str());
}
}  // namespace

INT_PTR CALLBACK RecDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      RecordingState.recDialogWindow.store(dialog);
      {
        scoped::ExclusiveLock lock(RecordingState.progressLock);
        RecordingState.progressKnown = false;
      }
      Job* job = reinterpret_cast<Job*>(lParam);
      Line = recording::ProgressLine(job->config.workers);
      Stopping = false;
      DialogPosition = nullptr;
      SetTimer(dialog, kProgressTimer, kProgressTimerMs, nullptr);
      if (HWND text = GetDlgItem(dialog, IDC_REC_DIALOG_TEXT)) {
        SetPropA(text, "RecitaraPreviousProc", reinterpret_cast<HANDLE>(GetWindowLongPtrA(text, GWLP_WNDPROC)));
        SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecTextProc));
      }
      job->worker.reset(CreateThread(nullptr, 0, RecordingWorker, job, 0, nullptr));
      // Without a worker nobody would ever close the dialog.
      if (!job->worker) EndDialog(dialog, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        RecordingState.cancelRequested.store(1);
        // The event outlives the dialog: the job closes it only after the dialog has ended.
        if (HANDLE stop = RecordingState.cancelEvent.load()) SetEvent(stop);
        SetWindowTextA(dialog, kCancelTitle);
        SetDlgItemTextA(dialog, IDC_REC_DIALOG_TEXT, kCancelText);
        Stopping = true;
        ShowProgressLine(dialog);
        return TRUE;
      }
      return FALSE;
    case kRecSpeechLoadedMessage:
      DialogPosition = reinterpret_cast<SpeechRecorder::PositionFn>(reinterpret_cast<void*>(lParam));
      return TRUE;
    case kRecSpeechUnloadingMessage:
      DialogPosition = nullptr;
      KillTimer(dialog, kProgressTimer);
      return TRUE;
    case kEndRecDialogMessage:
      DialogPosition = nullptr;
      KillTimer(dialog, kProgressTimer);
      EndDialog(dialog, static_cast<INT_PTR>(wParam));
      return TRUE;
    case kRecProgressMessage:
    case WM_TIMER:
      ShowProgressLine(dialog);
      return TRUE;
    case kRecProgressKeyMessage: {
      // Spoken without stopping anything: the job goes on on its worker.
      const std::string line = CurrentLine();
      if (!line.empty()) SpeakFeedback(line.c_str(), kProgressPauseMs);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

