#!/usr/bin/env bash
# The whole path from a file's bytes to the text handed to the voice (read, detect, convert,
# clean up, markup, UTF-16, here printed as UTF-8), as one process, against glibc iconv
# converting the same file to UTF-8 in the same run. Prints each case's median wall time,
# the ratio to iconv, and the peak resident memory against the file's size. Both write to
# /dev/null. Not part of scripts/test: figures on a shared machine are for reading, not for
# failing a build.
#   bench/text/whole_path.sh   (WHOLE_PATH_RUNS=N repetitions, 9 by default; WHOLE_PATH_TOOL=FILE
#                               measures another build of recitara-text)
# Uses hyperfine for the times when it is installed (WHOLE_PATH_HYPERFINE=0 turns it off),
# else a loop that alternates the two programs, which a machine busy with other work
# disturbs less; /usr/bin/time for the peak memory either way.
#
# Figures on this machine (2 cores shared with other builds, so iconv's own time moved from
# 110 to 290 ms between runs; medians of 9, the ratio within one run; a range is several
# runs at different loads). Three stages: first; after the whole-text copies were cut
# (the file read at its size, no zero-filled worst-case buffers, gaiji spliced as the text
# converts, the output written in pieces); now, after the loops were made cheaper and more
# copies went (the clean-up's copy loop and recognition at one table look-up a character
# with the scripts followed without a branch, the ruby marks taken in the copy loop,
# accent tables searched only after a mark, UTF-16LE made Shift_JIS over the file's own
# bytes, the voice-2 markup written straight into UTF-16, gaiji marks found as the text
# converts, the file read without zero-filling its buffer, the output converted straight
# into the tool's buffer):
#                        ratio: first  copies cut  now          RSS/file: first  cut   now
#   aozora-sjis 20 MB           1.74   1.27-1.31   0.85-0.95              2.78   1.95  1.95
#   aozora-utf16le 20 MB        3.90   2.67-3.35   2.09-2.16              3.18   2.16  1.94
#   plain-sjis 20 MB            1.95   0.94        0.72-0.79              3.67   2.19  2.19
#   voice2-sjis 5 MB            2.39   1.89        1.24-1.30              5.32   3.21  3.14
# The same by CPU time (perf stat task-clock, 11 runs of each alternating, the least of
# each), which other work on the machine disturbs less: 0.89, 2.09, 0.74, 1.25 (before this
# last stage: 1.29-1.36, 3.34-3.38, 0.94, 1.92-1.95).
# What is left over iconv is work iconv does not do. For a UTF-16LE file iconv only
# re-encodes (about 58 ms for 20 MB, half its time for Shift_JIS), while the path must
# bring the text to Shift_JIS (the clean-up and the dictionary work on it, and characters
# code page 932 lacks follow its best-fit-or-drop rule), clean it up (about 50 ms alone)
# and convert it back: that case stays above 1.0 unless the clean-up worked on UTF-16
# itself. The voice-2 case has the clean-up and a markup that adds 80% to the characters
# to convert and write (each 「…」 becomes some 140 characters of tags), and on a 5 MB file
# the start's tables weigh more (about 1.5 ms over iconv's start). In every case the
# kernel's part (reading the file, and the pages of the two buffers the path must hold:
# the file's bytes and the UTF-16 text handed to the voice) is a fifth to a quarter.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
tool=${WHOLE_PATH_TOOL:-$broot/native/bin/recitara-text}  # another build of the tool, to compare
# The texts' folder as the native tree was configured with it (see README).
aozora=${RECITARA_AOZORA_DIR:-$(sed -n 's/^RECITARA_AOZORA_DIR:PATH=//p' "$broot/native/CMakeCache.txt" 2>/dev/null)}
works=${aozora:-$root/../shared/aozora}/works
runs=${WHOLE_PATH_RUNS:-9}
data=$broot/native/bench/whole_path
[ -x "$tool" ] || { echo "whole_path: no $tool; run scripts/build native" >&2; exit 2; }
[ -d "$works" ] || { echo "whole_path: no Aozora Bunko works in $works" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "whole_path: /usr/bin/time is needed for the peak memory" >&2; exit 2; }
mkdir -p "$data"

# Inputs, made once. fill SIZE OUT FILE...: the files one after another, repeated up to
# SIZE and cut at a line end; each without its colophon, as the figures here were first
# measured (the clean-up drops each colophon's block and goes on).
fill() {
  python3 - "$@" <<'EOF'
import sys
size, out, files = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
colophon = "\r\n底本：".encode("cp932")
all_ = b"".join(open(f, "rb").read().split(colophon)[0] + b"\r\n" for f in files)
text = all_ * (size // len(all_) + 1)
open(out, "wb").write(text[:text.rfind(b"\r\n", 0, size) + 2])
EOF
}
mb=$((1024 * 1024))
[ -s "$data/aozora-sjis.txt" ] || fill $((20 * mb)) "$data/aozora-sjis.txt" "$works"/*.txt
[ -s "$data/voice2-sjis.txt" ] || fill $((5 * mb)) "$data/voice2-sjis.txt" "$works"/*.txt
# The UTF-16LE file as Windows writes one, with its byte-order mark.
[ -s "$data/aozora-utf16le.txt" ] ||
  { printf '\xff\xfe'; iconv -f CP932 -t UTF-16LE "$data/aozora-sjis.txt"; } > "$data/aozora-utf16le.txt"
# A Japanese text without the notation: the works as the clean-up speaks them, back in
# Shift_JIS (the few characters code page 932 lacks dropped). Recognition reads it whole.
if [ ! -s "$data/plain-sjis.txt" ]; then
  "$tool" --aozora "$data/voice2-sjis.txt" | iconv -c -f UTF-8 -t CP932 > "$data/plain-part.txt"
  fill $((20 * mb)) "$data/plain-sjis.txt" "$data/plain-part.txt"
  rm "$data/plain-part.txt"
fi

# name | file | iconv's source encoding | recitara-text's options
cases=(
  "aozora-sjis|aozora-sjis.txt|CP932|--aozora"
  "aozora-utf16le|aozora-utf16le.txt|UTF-16LE|--aozora"
  "plain-sjis|plain-sjis.txt|CP932|--aozora"
  "voice2-sjis|voice2-sjis.txt|CP932|--aozora --voice2 Microsoft Haruka Desktop - Japanese,20,10,10"
)

use_hyperfine=0
if [ "${WHOLE_PATH_HYPERFINE:-1}" != 0 ] && command -v hyperfine >/dev/null; then use_hyperfine=1; fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run: prints "WALL_MS MAX_RSS_KB".
run_once() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -o "$data/rss" -f '%M' "$@" >/dev/null 2>/dev/null
  end=$(date +%s%N)
  awk -v us=$(( (end - start) / 1000 )) '{ printf "%.3f %d\n", us / 1000, $1 }' "$data/rss"
}

printf '%-16s %8s %10s %10s %7s %10s %10s %8s\n' case "file MB" "iconv ms" "ours ms" ratio \
  "iconv MB" "ours MB" RSS/file
for c in "${cases[@]}"; do
  IFS='|' read -r name file from opts <<<"$c"
  path=$data/$file
  # The voice name holds spaces: the options after --voice2 are one argument.
  if [[ "$opts" == *--voice2* ]]; then
    ours=("$tool" --aozora --voice2 "${opts#*--voice2 }" "$path")
  else
    read -r -a split <<<"$opts"
    ours=("$tool" "${split[@]}" "$path")
  fi
  theirs=(iconv -f "$from" -t UTF-8 "$path")
  "${ours[@]}" >/dev/null  # fails loudly here, not inside the timing
  iconv_ms=() ours_ms=() iconv_rss=() ours_rss=()
  for ((r = 0; r < runs; ++r)); do
    read -r ms kb < <(run_once "${theirs[@]}"); iconv_ms+=("$ms"); iconv_rss+=("$kb")
    read -r ms kb < <(run_once "${ours[@]}"); ours_ms+=("$ms"); ours_rss+=("$kb")
  done
  if [ "$use_hyperfine" = 1 ]; then
    json=$data/$name.json
    q() { printf '%q ' "$@"; }
    hyperfine -N -w 1 -r "$runs" --style none --export-json "$json" --output=null "$(q "${theirs[@]}")" "$(q "${ours[@]}")" >/dev/null 2>&1
    read -r im om < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["median"]*1000, r[1]["median"]*1000)' "$json")
  else
    im=$(printf '%s\n' "${iconv_ms[@]}" | median)
    om=$(printf '%s\n' "${ours_ms[@]}" | median)
  fi
  ir=$(printf '%s\n' "${iconv_rss[@]}" | sort -n | tail -n 1)
  orss=$(printf '%s\n' "${ours_rss[@]}" | sort -n | tail -n 1)
  size=$(stat -c %s "$path")
  awk -v n="$name" -v s="$size" -v im="$im" -v om="$om" -v ir="$ir" -v orss="$orss" 'BEGIN {
    printf "%-16s %8.1f %10.1f %10.1f %7.2f %10.1f %10.1f %8.2f\n", n, s / 1048576, im, om, om / im,
      ir / 1024, orss / 1024, orss * 1024 / s }'
done
echo "ratio: our median time over iconv's (goal: at most 1.0); RSS/file: our peak resident memory over the file's size (goal: at most 4)"
