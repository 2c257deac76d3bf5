// The update check: reads the newest version number from the maker's web site and offers
// the product page when it is newer than this build.
#pragma once
#include <windows.h>

#include <string>

// The second argument of CheckForUpdate: who asked.
inline constexpr int kUpdateCheckAtStartup = 0;  // quiet unless a newer version is out
inline constexpr int kUpdateCheckManual = 1;     // command 564; also reports "up to date"

// Returns 1 when the version file was fetched (whatever it said), 0 when it could not be
// reached. Blocks the calling (UI) thread for the round trip; shows boxes owned by `owner`.
// A manual check first announces that it is checking, and says so when it learnt nothing.
int CheckForUpdate(HWND owner, int manual);

// Root of the maker's web site, scheme and host without a trailing slash. Set from the build
// settings; the tests point it at a server of their own.
extern std::string MakerSiteRoot;
std::string MakerSiteAddress(const char* path);
