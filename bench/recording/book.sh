#!/usr/bin/env bash
# What a talking book adds to a recording job: the same real work recorded as audio files
# and as a book in one run, in turn, with the tone voice (where the voice costs least, so the
# book's own work shows most) and with Open JTalk (a voice as slow as a desktop one). Goal:
# under 1 %. Needs the win64 tree built (bench/book_bench, HFSpeech and the SAPI stand-in).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
win=${RECITARA_WINBUILD:-$broot/win64}
aozora=${RECITARA_AOZORA_DIR:-$root/../shared/aozora}
winpath() { echo "Z:$(echo "$1" | sed 's#/#\\#g')"; }
[ -f "$aozora/works/04-nakajima-gojo-shusse.txt" ] || { echo "no works at $aozora (set RECITARA_AOZORA_DIR)" >&2; exit 1; }
echo "tone voice, 悟浄出世 (48 KB):"
"$root/scripts/winerun" "$win/bench/book_bench.exe" "$(winpath "$aozora/works/04-nakajima-gojo-shusse.txt")" 0 "${ROUNDS:-5}"
echo "Open JTalk, 高村光太郎「コーヒー店より」 (7 KB):"
"$root/scripts/winerun" "$win/bench/book_bench.exe" "$(winpath "$aozora/works/01-takamura-kohiiten-yori.txt")" 2 "${JTALK_ROUNDS:-3}"
