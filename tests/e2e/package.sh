#!/usr/bin/env bash
# The release zip holds exactly the program, its libraries, the converter, the two help files
# and the licence texts, each identical to the release tree's copy, and nothing else.
# Needs the release tree built (scripts/test builds it); fails while a shipped binary is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
dist=$broot/win32/dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$root/scripts/package" --no-build "$work/Recitara.zip" > "$work/log" 2>&1; then
  cat "$work/log"
  echo "FAIL: scripts/package did not make the zip"
  exit 1
fi

expected="Recitara/HFAudio/HFAudio.exe
Recitara/HFFile.dll
Recitara/HFSpeech.dll
Recitara/HFString.dll
Recitara/Recitara.exe
Recitara/command.txt
Recitara/licenses/GPL-3.txt
Recitara/licenses/README.txt
Recitara/licenses/gcc-runtime.txt
Recitara/licenses/mingw-w64-runtime.txt
Recitara/manual.txt"
actual=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$work/Recitara.zip")
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the zip holds other files than expected"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work/Recitara.zip" "$work/unpacked"
for f in manual.txt command.txt; do
  cmp -s "$dist/$f" "$work/unpacked/Recitara/$f" || { echo "FAIL: $f differs from $dist/$f"; exit 1; }
done
# The binaries are the release tree's, without their debugging information.
for f in Recitara.exe HFSpeech.dll HFFile.dll HFString.dll HFAudio/HFAudio.exe; do
  SOURCE_DATE_EPOCH=$(stat -c %Y "$dist/$f") i686-w64-mingw32-strip --strip-debug -o "$work/stripped" "$dist/$f"
  cmp -s "$work/stripped" "$work/unpacked/Recitara/$f" || { echo "FAIL: $f is not the release tree's"; exit 1; }
  if i686-w64-mingw32-objdump -h "$work/unpacked/Recitara/$f" | grep -q '\.debug_info'; then
    echo "FAIL: $f still carries debugging information"; exit 1
  fi
done
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$work/unpacked/Recitara/licenses/gcc-runtime.txt" ||
  { echo "FAIL: the GCC runtime licence lacks its exception"; exit 1; }
grep -q "winpthreads" "$work/unpacked/Recitara/licenses/mingw-w64-runtime.txt" ||
  { echo "FAIL: the MinGW-w64 runtime licence does not cover winpthreads"; exit 1; }
iconv -f CP932 -t UTF-8 "$work/unpacked/Recitara/licenses/README.txt" > /dev/null ||
  { echo "FAIL: licenses/README.txt is not Shift_JIS"; exit 1; }

# A missing binary stops the packaging with a message instead of a partial zip.
mkdir -p "$work/fake/win32/dist/HFAudio"
for f in Recitara.exe HFSpeech.dll HFString.dll HFAudio/HFAudio.exe manual.txt command.txt; do
  cp "$dist/$f" "$work/fake/win32/dist/$f"
done
if RECITARA_BUILD_ROOT=$work/fake "$root/scripts/package" --no-build "$work/partial.zip" > "$work/log2" 2>&1; then
  echo "FAIL: packaging without HFFile.dll succeeded"; exit 1
fi
grep -q "HFFile.dll" "$work/log2" || { cat "$work/log2"; echo "FAIL: the message does not name HFFile.dll"; exit 1; }
[ ! -e "$work/partial.zip" ] || { echo "FAIL: a partial zip was left behind"; exit 1; }
echo "ok: package holds exactly the shipped files"
