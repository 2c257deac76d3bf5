#!/usr/bin/env bash
# Speech benchmarks under Wine, in one run (needs the win64 tree built):
#   1. RecSAPI's per-call cost apart from synthesis (hidden list, voice enumeration, stream);
#   2. Open JTalk through the stand-in against open_jtalk run directly, on the same
#      2,000-character text cut into the same sentences. Goal: within 10%.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
bench=$broot/win64/bench/speech_bench.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== RecSAPI per call"
"$root/scripts/winerun" "$bench" overhead 20

# A 2,000-character Japanese text: varied sentences, one paragraph per line.
python3 - "$work/text.txt" <<'PY'
import sys
s = ("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
     "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。"
     "しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。")
text, i = "", 0
while len(text) < 2000:
    text += s + ("\n" if i % 2 else "")
    i += 1
open(sys.argv[1], "w", encoding="utf-8").write(text[:2000])
PY

dic=/var/lib/mecab/dic/open-jtalk/naist-jdic
voice=/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice
# The stand-in's cut: sentence ends and line ends (open_jtalk reads one line of at most ~1 KB).
sed 's/\([。！？]\)/\1\n/g' "$work/text.txt" | grep -v '^[[:space:]]*$' > "$work/pieces.txt"

echo "== Open JTalk, 2,000 characters ($(wc -l < "$work/pieces.txt") sentences)"
now() { python3 -c 'import time; print(time.monotonic())'; }
start=$(now)
n=0
while IFS= read -r line; do
  n=$((n+1))
  printf '%s\n' "$line" > "$work/p.txt"
  open_jtalk -x "$dic" -m "$voice" -ow "$work/p$n.wav" "$work/p.txt"
done < "$work/pieces.txt"
direct=$(python3 -c "print(round($(now) - $start, 3))")

win_text="Z:$(echo "$work/text.txt" | sed 's#/#\\#g')"
win_wav="Z:$(echo "$work/out.wav" | sed 's#/#\\#g')"
through=$("$root/scripts/winerun" "$bench" record "$win_text" "$win_wav" 2 | tail -n 1 | tr -d '\r')
audio=$(python3 -c "import os; print(round((os.path.getsize('$work/out.wav') - 46) / 96000, 1))")
ratio=$(python3 -c "print(round($through / $direct, 3))")
printf 'open_jtalk directly, sentence by sentence: %6.2f s\n' "$direct"
printf 'RecSAPI through the stand-in:              %6.2f s  (%s s of audio)\n' "$through" "$audio"
printf 'ratio: %s (goal: at most 1.10)\n' "$ratio"
