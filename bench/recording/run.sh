#!/usr/bin/env bash
# Two measurements in one run, each against its peer:
#   1. HFAudio, started as the program starts it, against bare `lame -b 192` on the same 60 s,
#      48 kHz stereo wave file (goal: within 10 %).
#   2. A whole F2 job over 20 files against the sum of the speech library's calls on the same
#      texts with the same voice (goal: the job adds under 5 %).
# Needs the win64 tree built (bench/recording, HFAudio, HFSpeech and the stand-ins).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
win=${RECITARA_WINBUILD:-$broot/win64}
winerun=$root/scripts/winerun
bench=$win/bench/recording_bench.exe
work=$broot/bench-recording
runs=${RUNS:-5}
mkdir -p "$work/texts"
winpath() { echo "Z:$(echo "$1" | sed 's#/#\\#g')"; }
# Japanese file names and texts under Wine need a locale of code page 932's language.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$'; then
  [ -d "$broot/locale/ja_JP.UTF-8" ] || { mkdir -p "$broot/locale"; localedef -i ja_JP -f UTF-8 "$broot/locale/ja_JP.UTF-8" 2>/dev/null || true; }
  export LOCPATH=$broot/locale
fi

# 60 s of speech-like sound: a gliding tone with syllable-rate bursts, both channels.
python3 - "$work/sixty.wav" <<'PY'
import math, struct, sys
rate, seconds = 48000, 60
frames = bytearray()
for i in range(rate * seconds):
    t = i / rate
    env = 0.5 + 0.5 * math.sin(2 * math.pi * 4 * t)
    s = env * (0.3 * math.sin(2 * math.pi * (180 + 60 * math.sin(t)) * t) + 0.1 * math.sin(2 * math.pi * 900 * t))
    v = int(max(-1.0, min(1.0, s)) * 32767)
    frames += struct.pack('<hh', v, v)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + len(frames)) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 2, rate, rate * 4, 4, 16) + b'data' + struct.pack('<I', len(frames)))
    f.write(frames)
PY

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
lame_ms=$(for _ in $(seq "$runs"); do
  s=$(date +%s%N); lame --quiet -b 192 "$work/sixty.wav" "$work/lame.mp3"; e=$(date +%s%N)
  echo $(( (e - s) / 1000000 ))
done | median)
hfaudio_ms=$("$winerun" "$bench" convert "$(winpath "$win/dist/HFAudio/HFAudio.exe")" "$(winpath "$work/sixty.wav")" \
  "$(winpath "$work/hfaudio.mp3")" "$runs" 2>/dev/null | tr -d '\r' | tail -1)
echo "converter: lame ${lame_ms} ms, HFAudio ${hfaudio_ms} ms (median of $runs), HFAudio/lame = $(awk -v a="$hfaudio_ms" -v b="$lame_ms" 'BEGIN{printf "%.2f", a/b}') (goal <= 1.10)"

# Twenty texts of about 120 characters each.
sentence='今日は朝から雨が降っていましたが、午後には晴れて、公園を散歩することができました。'
for i in $(seq -w 1 20); do
  printf '%s%s' "$sentence" "$sentence" | iconv -f UTF-8 -t CP932 > "$work/texts/text$i.txt"
done
line=$("$winerun" "$bench" job "$(winpath "$work/texts")" "${VOICE:-Open JTalk M001}" 2>/dev/null | tr -d '\r' | tail -1)
echo "job: $line"
direct=$(echo "$line" | sed -n 's/.*direct_ms=\([0-9]*\).*/\1/p')
job=$(echo "$line" | sed -n 's/.*job_ms=\([0-9]*\).*/\1/p')
# The job waits 1000 ms before it ends and the announcement holds the UI thread 300 ms: fixed
# pauses of the design, shown apart from what the job itself adds.
awk -v d="$direct" -v j="$job" 'BEGIN {
  printf "job adds %.1f %% to the speech calls (goal < 5 %%); without its fixed 1300 ms of pauses %.1f %%\n",
         (j - d) * 100 / d, (j - 1300 - d) * 100 / d }'

# 3. Splitting: a real work of about half an hour of speech recorded whole and in tracks of
#    about ten minutes, in turn (goal: the split adds under 1 %). The voice's pace is measured
#    by a first split job, as the program keeps it, and shown apart.
aozora=${RECITARA_AOZORA_DIR:-$root/../shared/aozora}
if [ -f "$aozora/works/03-akutagawa-rashomon.txt" ]; then
  mkdir -p "$work/split"
  cp "$aozora/works/03-akutagawa-rashomon.txt" "$work/split/rashomon.txt"
  line=$("$winerun" "$bench" split "$(winpath "$work/split")" "${VOICE:-Open JTalk M001}" 2 "${SPLIT_RUNS:-3}" \
    2>/dev/null | tr -d '\r' | tail -1)
  echo "split: $line"
  whole=$(echo "$line" | sed -n 's/.*whole_ms=\([0-9]*\).*/\1/p')
  split=$(echo "$line" | sed -n 's/.*split_ms=\([0-9]*\).*/\1/p')
  awk -v w="$whole" -v s="$split" 'BEGIN { printf "splitting adds %.2f %% to the job (goal < 1 %%)\n", (s - w) * 100 / w }'
else
  echo "split: no Aozora Bunko works in $aozora; skipped"
fi
