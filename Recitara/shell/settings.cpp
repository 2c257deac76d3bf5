#include "shell/settings.h"

#include <unknwn.h>

#include <algorithm>
#include <utility>

#include "feedback/speech_library.h"
#include "feedback/update_check.h"
#include "resources/resource.h"
#include "scoped_win.h"
#include "control_reads.h"
#include "shell/settings_core.h"

using recitara::Setting;
using recitara::SettingsValues;


namespace {

constexpr char kSettingsKeyPath[] = "Software\\Harrowfen\\Recitara";

const char* const kCharCodeRows[] = {"自動選択", "Shift_JIS", "EUC", "UTF8", "Unicode"};
const char* const kQualityRows[] = {
    "11.025kHz 16ビット モノラル", "11.025kHz 16ビット ステレオ", "16kHz 16ビット モノラル",
    "16kHz 16ビット ステレオ",     "22.05kHz 16ビット モノラル",  "22.05kHz 16ビット ステレオ",
    "44.1kHz 16ビット モノラル",   "44.1kHz 16ビット ステレオ",   "48kHz 16ビット モノラル",
    "48kHz 16ビット ステレオ",     "MP3形式 192KBPS",
};
static_assert(sizeof kQualityRows / sizeof kQualityRows[0] == recitara::kQualityRowCount);
const char* const kVoice2UseRows[] = {"無効", "有効"};
const char* const kEngineRows[] = {"音声なし", "SAPI5", "PCTalker", "NVDA"};

template <size_t N>
void AddRows(HWND combo, const char* const (&rows)[N]) {
  for (const char* row : rows) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
}

void AddPercentRows(HWND combo) {
  for (int i = 0; i < recitara::kPercentRowCount; ++i) {
    const std::string row = recitara::PercentRowText(i);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

// An index outside the rows leaves the box without a selection. Windows clears the selection
// for any such index, but some list implementations keep the old one for an index past the
// end (the voice boxes come with their first row selected), so -1 is asked for explicitly.
void SelectRow(HWND combo, int index) {
  const LRESULT rows = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  const bool inside = index >= 0 && index < rows;
  SendMessageA(combo, CB_SETCURSEL, inside ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1), 0);
}

// Created when missing, opened with full access otherwise; the key is held for one access.
// An empty key means it could be neither opened nor created.
scoped::RegKey OpenSettingsKey(DWORD* disposition = nullptr) {
  scoped::RegKey key;
  DWORD ignored = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, key.put(), disposition ? disposition : &ignored) != ERROR_SUCCESS) {
    key.reset();
  }
  return key;
}

std::int32_t ReadSetting(const scoped::RegKey& key, Setting setting) {
  recitara::StoredValue stored;
  if (key) {
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    const LONG result = RegQueryValueExA(key.get(), recitara::SpecOf(setting).name, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&data), &size);
    stored.found = result == ERROR_SUCCESS;
    stored.type = type;
    stored.size = size;
    stored.value = static_cast<std::int32_t>(data);
  }
  return recitara::ValueOrDefault(setting, stored);
}

// Writes of one occasion (a dialog's OK, the exit) go through one of these, so that however
// many values fail, the user hears of it once.
class SettingsWrite {
public:
  SettingsWrite() : key_(OpenSettingsKey()), ok_(static_cast<bool>(key_)) {}
  explicit SettingsWrite(scoped::RegKey key) : key_(std::move(key)), ok_(static_cast<bool>(key_)) {}

  void Put(Setting setting, std::int32_t value) {
    if (!key_) return;
    const DWORD data = static_cast<DWORD>(value);
    if (RegSetValueExA(key_.get(), recitara::SpecOf(setting).name, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&data), sizeof data) != ERROR_SUCCESS) {
      ok_ = false;
    }
  }
  bool ok() const { return ok_; }

private:
  scoped::RegKey key_;
  bool ok_;
};

// The values stay in effect for this run; only the next start loses them.
void ReportNotSaved(HWND owner) { MessageBoxA(owner, kSettingsNotSavedMessage, kMessageCaption, MB_ICONWARNING | MB_OK); }

SettingsValues ReadAllSettings() {
  SettingsValues values = recitara::DefaultSettingsValues();
  scoped::RegKey key = OpenSettingsKey();
  for (const recitara::SettingSpec& row : recitara::SettingsTable()) {
    recitara::Set(values, row.setting, ReadSetting(key, row.setting));
  }
  return values;
}

HWND Control(HWND window, int id) { return GetDlgItem(window, id); }

void EnableVoice2Boxes(HWND mainWindow, BOOL enable) {
  for (int id : {IDC_VOICE2_NAME_COMBO, IDC_VOICE2_VOLUME_COMBO, IDC_VOICE2_RATE_COMBO, IDC_VOICE2_PITCH_COMBO}) {
    EnableWindow(Control(mainWindow, id), enable);
  }
}

void EnableSapiBoxes(HWND dialog, BOOL enable) {
  for (int id : {IDC_SPEECH_VOICE, IDC_SPEECH_VOLUME, IDC_SPEECH_RATE, IDC_SPEECH_PITCH}) {
    EnableWindow(Control(dialog, id), enable);
  }
}

struct ComboSetting {
  int id;
  Setting setting;
};

// The main window's boxes in the order in which they are written at exit: "Opetion11" to
// "Opetion16", then "Opetion26" to "Opetion30". At start-up the quality box is selected last,
// because it alone is clamped.
const ComboSetting kMainCombos[] = {
    {IDC_CHAR_CODE_COMBO, Setting::CharCode},       {IDC_VOICE1_NAME_COMBO, Setting::Voice1Name},
    {IDC_VOICE1_VOLUME_COMBO, Setting::Voice1Volume}, {IDC_VOICE1_RATE_COMBO, Setting::Voice1Rate},
    {IDC_VOICE1_PITCH_COMBO, Setting::Voice1Pitch},   {IDC_QUALITY_COMBO, Setting::Quality},
    {IDC_VOICE2_USE_COMBO, Setting::Voice2Use},       {IDC_VOICE2_NAME_COMBO, Setting::Voice2Name},
    {IDC_VOICE2_VOLUME_COMBO, Setting::Voice2Volume}, {IDC_VOICE2_RATE_COMBO, Setting::Voice2Rate},
    {IDC_VOICE2_PITCH_COMBO, Setting::Voice2Pitch},
};
constexpr size_t kMainComboCount = sizeof kMainCombos / sizeof kMainCombos[0];

// The spoken-feedback settings: where each is stored (name and default come with the
// setting), which box of the speech dialog shows it, and where the running program keeps it.
struct FeedbackRow {
  Setting setting;
  int box;
  int FeedbackSettingsRecord::*field;
};
const FeedbackRow kFeedbackRows[] = {
    {Setting::FeedbackEngine, IDC_SPEECH_ENGINE, &FeedbackSettingsRecord::engine},
    {Setting::FeedbackVoice, IDC_SPEECH_VOICE, &FeedbackSettingsRecord::voice},
    {Setting::FeedbackVolume, IDC_SPEECH_VOLUME, &FeedbackSettingsRecord::volume},
    {Setting::FeedbackRate, IDC_SPEECH_RATE, &FeedbackSettingsRecord::rate},
    {Setting::FeedbackPitch, IDC_SPEECH_PITCH, &FeedbackSettingsRecord::pitch},
};

FeedbackSettingsRecord FeedbackFromValues(const SettingsValues& values) {
  FeedbackSettingsRecord record{};
  for (const FeedbackRow& row : kFeedbackRows) record.*row.field = recitara::Get(values, row.setting);
  return record;
}

FeedbackSettingsRecord FeedbackFromBoxes(HWND dialog) {
  FeedbackSettingsRecord record{};
  for (const FeedbackRow& row : kFeedbackRows) record.*row.field = SelectedIndex(GetDlgItem(dialog, row.box));
  return record;
}

void SelectFeedbackBoxes(HWND dialog, const FeedbackSettingsRecord& record) {
  for (const FeedbackRow& row : kFeedbackRows) SelectRow(GetDlgItem(dialog, row.box), record.*row.field);
}

void WriteFeedback(SettingsWrite& write, const FeedbackSettingsRecord& record) {
  for (const FeedbackRow& row : kFeedbackRows) write.Put(row.setting, record.*row.field);
}

// The ruby box's rows, in the order of the stored value.
const char* const kRubyRows[] = {"読みを読む", "本文を読む"};
// The split box's rows, in the order of the stored value.
const char* const kSplitRows[] = {"分割しない", "見出しごと", "約10分ごと", "約20分ごと", "約30分ごと", "約60分ごと"};
static_assert(sizeof kSplitRows / sizeof kSplitRows[0] == recitara::kSplitRowCount);
// The form box's rows, in the order of the stored value.
const char* const kFormRows[] = {"音声ファイル", "DAISY図書"};
// The workers box's rows; what each stores is settings_core's.
const char* const kWorkersRows[] = {"自動", "1", "2", "3", "4", "6", "8"};
static_assert(sizeof kWorkersRows / sizeof kWorkersRows[0] == recitara::kWorkersRowCount);

INT_PTR OptionDialogInit(HWND dialog) {
  int updateCheck = 0;
  int removeRecorded = 0;
  int aozora = 0;
  int ruby = 0;
  int split = 0;
  int form = 0;
  int workers = 0;
  {
    scoped::RegKey key = OpenSettingsKey();
    updateCheck = ReadSetting(key, Setting::UpdateCheck);
    removeRecorded = ReadSetting(key, Setting::RemoveRecorded);
    aozora = ReadSetting(key, Setting::AozoraCleanup);
    ruby = ReadSetting(key, Setting::AozoraRuby);
    split = ReadSetting(key, Setting::RecordingSplit);
    form = ReadSetting(key, Setting::RecordingForm);
    workers = ReadSetting(key, Setting::RecordingWorkers);
  }
  CheckDlgButton(dialog, IDC_OPTION_UPDATE_CHECK, updateCheck == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_OPTION_REMOVE_RECORDED, removeRecorded == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_OPTION_AOZORA, aozora == 1 ? BST_CHECKED : BST_UNCHECKED);
  AddRows(Control(dialog, IDC_OPTION_RUBY), kRubyRows);
  SelectRow(Control(dialog, IDC_OPTION_RUBY), recitara::FlagFromStored(ruby));
  AddRows(Control(dialog, IDC_OPTION_SPLIT), kSplitRows);
  SelectRow(Control(dialog, IDC_OPTION_SPLIT), recitara::SplitPositionFromStored(split));
  AddRows(Control(dialog, IDC_OPTION_FORM), kFormRows);
  SelectRow(Control(dialog, IDC_OPTION_FORM), recitara::RecordingFormFromStored(form));
  AddRows(Control(dialog, IDC_OPTION_WORKERS), kWorkersRows);
  SelectRow(Control(dialog, IDC_OPTION_WORKERS), recitara::WorkersRowOfStored(workers));
  return TRUE;
}

void FlipCheckBox(HWND dialog, int id) {
  CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

void OptionDialogOk(HWND dialog) {
  const int updateCheck = IsDlgButtonChecked(dialog, IDC_OPTION_UPDATE_CHECK) == BST_CHECKED ? 1 : 0;
  const int removeRecorded = IsDlgButtonChecked(dialog, IDC_OPTION_REMOVE_RECORDED) == BST_CHECKED ? 1 : 0;
  const int aozora = IsDlgButtonChecked(dialog, IDC_OPTION_AOZORA) == BST_CHECKED ? 1 : 0;
  const int ruby = SelectedIndex(Control(dialog, IDC_OPTION_RUBY)) == 1 ? 1 : 0;
  const int split = recitara::SplitPositionFromStored(SelectedIndex(Control(dialog, IDC_OPTION_SPLIT)));
  const int form = recitara::RecordingFormFromStored(SelectedIndex(Control(dialog, IDC_OPTION_FORM)));
  // No row selected stores 自動, as the box then shows next time.
  const int workers = std::max(0, recitara::WorkersRowValue(SelectedIndex(Control(dialog, IDC_OPTION_WORKERS))));
  {
    SettingsWrite write;
    write.Put(Setting::UpdateCheck, updateCheck);
    write.Put(Setting::RemoveRecorded, removeRecorded);
    write.Put(Setting::AozoraCleanup, aozora);
    write.Put(Setting::AozoraRuby, ruby);
    write.Put(Setting::RecordingSplit, split);
    write.Put(Setting::RecordingForm, form);
    write.Put(Setting::RecordingWorkers, workers);
    if (!write.ok()) ReportNotSaved(dialog);
  }
  RemoveRecordedEntries = removeRecorded;
  AozoraCleanup = aozora;
  AozoraRubyBase = ruby;
  RecordingSplit = split;
  RecordingForm = form;
  RecordingWorkers = workers;
  EndDialog(dialog, 1);
}

INT_PTR SpeechDialogInit(HWND dialog) {
  AddRows(Control(dialog, IDC_SPEECH_ENGINE), kEngineRows);
  {
    SpeechLibrary library;
    FillVoiceCombo(library, Control(dialog, IDC_SPEECH_VOICE));
  }
  for (int id : {IDC_SPEECH_VOLUME, IDC_SPEECH_RATE, IDC_SPEECH_PITCH}) AddPercentRows(Control(dialog, id));
  SelectFeedbackBoxes(dialog, FeedbackSettings);
  if (FeedbackSettings.engine != kEngineSapi) EnableSapiBoxes(dialog, FALSE);
  return TRUE;
}

void SpeechDialogOk(HWND dialog) {
  const FeedbackSettingsRecord chosen = FeedbackFromBoxes(dialog);
  {
    SettingsWrite write;
    WriteFeedback(write, chosen);
    if (!write.ok()) ReportNotSaved(dialog);
  }
  FeedbackSettings = chosen;
  EndDialog(dialog, 1);
}

}  // namespace

void FillVoiceCombo(const SpeechLibrary& library, HWND combo) {
  const auto open = library.Find<OpenSAPIFn>("OpenSAPI");
  const auto getVoices = library.Find<GetVoiceSAPIFn>("GetVoiceSAPI");
  const auto close = library.Find<CloseSAPIFn>("CloseSAPI");
  if (!open || !getVoices || !close) return;
  const LRESULT before = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  open();
  getVoices(combo);
  const LRESULT after = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = before < 0 ? 0 : before; i < after; ++i) {
    const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data == 0 || data == CB_ERR) continue;
    reinterpret_cast<IUnknown*>(data)->Release();
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
  close();
}

int WriteDefaultSettings() {
  DWORD disposition = 0;
  scoped::RegKey key = OpenSettingsKey(&disposition);
  // Not reported: a key that cannot be written now fails the same way at exit, where the user
  // is told once; a box at every start would tell nothing more.
  if (key && disposition != REG_OPENED_EXISTING_KEY) {
    SettingsWrite write(std::move(key));
    for (const recitara::SettingSpec& row : recitara::SettingsTable()) write.Put(row.setting, row.defaultValue);
  }
  return 1;
}

int LoadSettings(HWND mainWindow) {
  SpeechLibrary library;
  AddRows(Control(mainWindow, IDC_CHAR_CODE_COMBO), kCharCodeRows);
  FillVoiceCombo(library, Control(mainWindow, IDC_VOICE1_NAME_COMBO));
  for (int id : {IDC_VOICE1_VOLUME_COMBO, IDC_VOICE1_RATE_COMBO, IDC_VOICE1_PITCH_COMBO}) {
    AddPercentRows(Control(mainWindow, id));
  }
  AddRows(Control(mainWindow, IDC_QUALITY_COMBO), kQualityRows);
  AddRows(Control(mainWindow, IDC_VOICE2_USE_COMBO), kVoice2UseRows);
  FillVoiceCombo(library, Control(mainWindow, IDC_VOICE2_NAME_COMBO));
  for (int id : {IDC_VOICE2_VOLUME_COMBO, IDC_VOICE2_RATE_COMBO, IDC_VOICE2_PITCH_COMBO}) {
    AddPercentRows(Control(mainWindow, id));
  }

  const SettingsValues values = ReadAllSettings();
  const auto get = [&values](Setting s) { return recitara::Get(values, s); };

  if (get(Setting::UpdateCheck) == 1) CheckForUpdate(mainWindow, kUpdateCheckAtStartup);

  RemoveRecordedEntries = recitara::FlagFromStored(get(Setting::RemoveRecorded));
  AozoraCleanup = recitara::FlagFromStored(get(Setting::AozoraCleanup));
  AozoraRubyBase = recitara::FlagFromStored(get(Setting::AozoraRuby));
  RecordingSplit = recitara::SplitPositionFromStored(get(Setting::RecordingSplit));
  RecordingForm = recitara::RecordingFormFromStored(get(Setting::RecordingForm));
  RecordingWorkers = recitara::WorkersFromStored(get(Setting::RecordingWorkers));
  ShowFullPath = recitara::FlagFromStored(get(Setting::ShowFullPath));

  for (const ComboSetting& c : kMainCombos) {
    if (c.setting != Setting::Quality) SelectRow(Control(mainWindow, c.id), get(c.setting));
  }
  SelectRow(Control(mainWindow, IDC_QUALITY_COMBO), recitara::QualityIndexFromStored(get(Setting::Quality)));

  if (SelectedIndex(Control(mainWindow, IDC_VOICE2_USE_COMBO)) == 0) EnableVoice2Boxes(mainWindow, FALSE);

  FeedbackSettings = FeedbackFromValues(values);
  return 1;
}

void SaveSettings(HWND mainWindow) {
  const int showFullPath = ShowFullPath == 1 ? 1 : 0;
  int selected[kMainComboCount];
  for (size_t i = 0; i < kMainComboCount; ++i) selected[i] = SelectedIndex(Control(mainWindow, kMainCombos[i].id));
  SettingsWrite write;
  write.Put(Setting::ShowFullPath, showFullPath);
  for (size_t i = 0; i < kMainComboCount; ++i) write.Put(kMainCombos[i].setting, selected[i]);
  if (!write.ok()) ReportNotSaved(mainWindow);
}

INT_PTR CALLBACK OptionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return OptionDialogInit(dialog);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OPTION_UPDATE_CHECK:
        case IDC_OPTION_REMOVE_RECORDED:
        case IDC_OPTION_AOZORA: FlipCheckBox(dialog, LOWORD(wParam)); return TRUE;
        case IDOK: OptionDialogOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR CALLBACK SpeechDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return SpeechDialogInit(dialog);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SPEECH_ENGINE:
          if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
          EnableSapiBoxes(dialog, SelectedIndex(Control(dialog, IDC_SPEECH_ENGINE)) == kEngineSapi);
          return TRUE;
        case IDOK: SpeechDialogOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
