#include "feedback/update_check.h"

#include <wininet.h>

#include <optional>

#include "feedback/help_config.h"
#include "feedback/help_core.h"
#include "feedback/shell_open.h"
#include "feedback/spoken_feedback.h"
#include "scoped_win.h"

std::string MakerSiteRoot = RECITARA_MAKER_SITE_ROOT;

std::string MakerSiteAddress(const char* path) { return recitara::SiteAddress(MakerSiteRoot, path); }

namespace {

struct InternetCloseHandleFn {
  void operator()(HINTERNET h) const noexcept { ::InternetCloseHandle(h); }
};
using InternetHandle = scoped::Handle<HINTERNET, nullptr, InternetCloseHandleFn>;

// A server that answers with an error status has not delivered the version file; its error
// page must not be read as a version number.
bool AnsweredWithSuccess(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    return true;  // not an HTTP answer: nothing to judge by
  }
  return status >= 200 && status < 300;
}

// The first bytes of the answer, no more than the limit. One read may return fewer bytes than
// are on their way, so reading goes on until the limit or the end of the answer.
recitara::VersionAnswer ReadVersionAnswer(HINTERNET request) {
  char bytes[recitara::kVersionFileReadLimit];
  DWORD total = 0;
  while (total < sizeof bytes) {
    DWORD got = 0;
    if (!InternetReadFile(request, bytes + total, static_cast<DWORD>(sizeof bytes - total), &got) || got == 0) {
      break;
    }
    total += got;
  }
  return recitara::ReadVersionNumber(bytes, total);
}

// Opens the version file and reads its first bytes; nothing when no version file came back.
// The connection is closed on return, so it is not held open while the user reads the answer.
std::optional<recitara::VersionAnswer> FetchVersionAnswer() {
  InternetHandle session(InternetOpenA("RCTA", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return std::nullopt;
  const std::string address = MakerSiteAddress(recitara::kVersionFilePath);
  InternetHandle request(InternetOpenUrlA(session.get(), address.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
  if (!request || !AnsweredWithSuccess(request.get())) return std::nullopt;
  return ReadVersionAnswer(request.get());
}

constexpr char kUpdateCaption[] = "更新チェック";
constexpr char kNotCheckedMessage[] =
    "作者サイトから答えが得られなかったため、更新を確認できませんでした。\n"
    "インターネットにつながっているかを確かめてから、もう一度お試しください。";

}  // namespace

int CheckForUpdate(HWND owner, int manual) {
  // The round trip holds the program until the site answers or the connection gives up: a
  // user who asked hears at once that the check is under way.
  if (manual == kUpdateCheckManual) SpeakFeedback(kAnnounceCheckingForUpdate);
  const std::optional<recitara::VersionAnswer> answer = FetchVersionAnswer();

  switch (recitara::ReplyToVersionAnswer(answer, manual)) {
    case recitara::UpdateReply::OfferProductPage:
      if (MessageBoxA(owner,
                      "Recitaraの新しいバージョンが、作者サイトで公開されています。今すぐ、"
                      "Recitaraの紹介ページを開いて確認しますか？",
                      "更新通知", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        ShellOpen(owner, MakerSiteAddress(recitara::kProductPagePath).c_str());
      }
      break;
    case recitara::UpdateReply::ReportUpToDate:
      MessageBoxA(owner, "お使いのRecitaraは最新版です。", kUpdateCaption, MB_ICONINFORMATION | MB_OK);
      break;
    case recitara::UpdateReply::ReportNotChecked:
      MessageBoxA(owner, kNotCheckedMessage, kUpdateCaption, MB_ICONWARNING | MB_OK);
      break;
    case recitara::UpdateReply::Nothing: break;
  }
  return answer ? 1 : 0;
}
