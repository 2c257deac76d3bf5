#!/usr/bin/env bash
# Several tracks at once against one at a time: three Aozora Bunko works cut "約10分ごと" and
# recorded by F2 jobs with one worker and with two, in turn, with the Open JTalk voice of the
# SAPI stand-in, first made to synthesise one piece of a text at a time (a voice that works
# on one thing at a time: goal, two workers at least 1.7 times as fast on a machine of two
# cores), then in its default mode (two pieces at a time, so one recording already keeps two
# open_jtalk processes busy). Prints each mode's times, the speed-up, the highest working set
# of the program's process for each count, and the most memory the open_jtalk processes held
# at once in each mode. Takes several minutes; needs the win64 tree built.
#   bench/recording/workers.sh            (RUNS=2 pairs a mode; WORKS names other works)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
win=${RECITARA_WINBUILD:-$broot/win64}
winerun=$root/scripts/winerun
bench=$win/bench/recording_bench.exe
work=$broot/bench-workers
runs=${RUNS:-2}
aozora=${RECITARA_AOZORA_DIR:-$root/../shared/aozora}
works=${WORKS:-01-takamura-kohiiten-yori.txt 02-ogai-jiisan-baasan.txt 03-akutagawa-rashomon.txt}
winpath() { echo "Z:$(echo "$1" | sed 's#/#\\#g')"; }
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$'; then
  [ -d "$broot/locale/ja_JP.UTF-8" ] || { mkdir -p "$broot/locale"; localedef -i ja_JP -f UTF-8 "$broot/locale/ja_JP.UTF-8" 2>/dev/null || true; }
  export LOCPATH=$broot/locale
fi
rm -rf "$work" && mkdir -p "$work/texts"
for w in $works; do
  [ -f "$aozora/works/$w" ] || { echo "workers: no $w in $aozora/works; skipped"; exit 0; }
  cp "$aozora/works/$w" "$work/texts/$w"
done

# The most resident memory the open_jtalk processes held at once, sampled until told to stop.
jtalk_peak() {
  local peak=0 now
  while [ ! -f "$work/stop" ]; do
    now=$( (ps -C open_jtalk -o rss= 2>/dev/null || true) | awk '{s+=$1} END {print s+0}')
    if [ "$now" -gt "$peak" ]; then peak=$now; fi
    sleep 0.2
  done
  echo "$peak"
}

for pieces in 1 default; do
  rm -f "$work/stop"
  jtalk_peak > "$work/jtalk-$pieces" &
  sampler=$!
  if [ "$pieces" = 1 ]; then export RECITARA_OPEN_JTALK_PIECES=1; else unset RECITARA_OPEN_JTALK_PIECES; fi
  line=$("$winerun" "$bench" workers "$(winpath "$work/texts")" "${VOICE:-Open JTalk M001}" 2 "$runs" \
    2>/dev/null | tr -d '\r' | tail -1)
  touch "$work/stop"
  wait "$sampler" || true
  one=$(echo "$line" | sed -n 's/.*one_ms=\([0-9]*\).*/\1/p')
  two=$(echo "$line" | sed -n 's/.*two_ms=\([0-9]*\).*/\1/p')
  echo "pieces at a time $pieces: $line open_jtalk_peak_mb=$(awk -v k="$(cat "$work/jtalk-$pieces")" 'BEGIN{printf "%.0f", k/1024}')"
  awk -v a="$one" -v b="$two" -v p="$pieces" 'BEGIN {
    printf "  two workers: %.2fx the speed of one%s\n", a / b, p == 1 ? " (goal >= 1.70)" : "" }'
done
rm -rf "$work"
