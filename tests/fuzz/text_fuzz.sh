#!/usr/bin/env bash
# Builds the text core's libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in $RECITARA_BUILD_ROOT/fuzz and runs each for a short time; then feeds everything the
# fuzzing kept to the same targets built for 32-bit Linux (gcc -m32, the same sanitizers, run
# through qemu-user) in $RECITARA_BUILD_ROOT/fuzz32, as the release is i686. Longer runs by hand:
#   FUZZ_SECONDS=600 tests/fuzz/text_fuzz.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}
dir=$broot/fuzz
seconds=${FUZZ_SECONDS:-15}
dir32=$broot/fuzz32
if [ ! -f "$dir/build.ninja" ]; then
  cmake -G Ninja -S "$root/tests/fuzz" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$dir" -j "${RECITARA_JOBS:-2}"
if [ ! -f "$dir32/build.ninja" ]; then
  cmake -G Ninja -S "$root/tests/fuzz" -B "$dir32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i686.cmake" \
    -DRECITARA_FUZZ_REPLAY=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$dir32" -j "${RECITARA_JOBS:-2}"

# Seeds: the committed RTF files and a few texts in each encoding.
seeds=$dir/seeds
mkdir -p "$seeds"
cp "$root"/tests/win/text/data/*.rtf "$seeds/"
printf '\x81\x75\x82\xcd\x82\xa2\x81\x76\x82\xc6<&>' > "$seeds/sjis.txt"
printf '\xa4\xa2\x8e\xb1\x8f\xf4\xfb' > "$seeds/euc.txt"
printf '\xef\xbb\xbf\xe3\x81\x82\xf0\x9f\x98\x80' > "$seeds/utf8.txt"
printf '\xff\xfe\x42\x30\x3d\xd8\x00\xde' > "$seeds/utf16.txt"
printf '%s\r\n' '題' '-----------' '【テキスト中に現れる記号について】' '-----------' \
  '［＃３字下げ］一［＃「一」は中見出し］' '｜青梅《おうめ》の宿、所々《ところ／″＼》いろ／＼' \
  '※［＃「木＋靈」、第3水準1-86-29］子窓《れんじまど》〔e'"'"'tude〕［＃「窓」に「まど」のルビ］' \
  '底本：「x」' | iconv -f UTF-8 -t CP932 > "$seeds/aozora.txt"
{ printf '東海林\tしょうじ\n林\tはやし\n東\t\n\0'; printf '東海林と林、東京' | iconv -f UTF-8 -t CP932; } > "$seeds/dictionary.txt"

# The targets that read notation or a dictionary take inputs large enough to show work that
# grows faster than the text, which a few KB hide; a linear pass over that much takes
# milliseconds, so a unit over a second is reported and one over two fails the run. Their
# seeds include such inputs, which took seconds before the passes were made linear: 11,000
# ［＃ここから中見出し］ never closed before 43,000 short lines (the first byte picks the
# ruby mode), and the entries あ and あ×10,000 then い over 200,000 あ, a long form that
# almost matches everywhere.
large=" aozora dictionary "
large_seeds=$dir/seeds-large
mkdir -p "$large_seeds"
python3 - "$large_seeds/aozora-open-headings.txt" <<'EOF'
import sys
heading = "［＃ここから中見出し］\r\n".encode("cp932")
open(sys.argv[1], "wb").write(b"\0" + heading * 11000 + "あい\r\n".encode("cp932") * 43000)
EOF
python3 - "$large_seeds/dictionary-long-form.txt" <<'EOF'
import sys
entries = ("あ\tえ\n" + "あ" * 10000 + "い\tお\n").encode("utf-8")
open(sys.argv[1], "wb").write(entries + b"\0" + "あ".encode("cp932") * 200000)
EOF

status=0
for t in convert detect rtf markup aozora dictionary; do
  corpus=$dir/corpus-$t
  mkdir -p "$corpus"
  echo "== fuzz_$t for ${seconds}s"
  dict=(); [ -f "$root/tests/fuzz/fuzz_$t.dict" ] && dict=(-dict="$root/tests/fuzz/fuzz_$t.dict")
  size=(-max_len=4096 -timeout=10) more=()
  if [[ $large == *" $t "* ]]; then
    size=(-max_len=524288 -timeout=2 -report_slow_units=1) more=("$large_seeds")
  fi
  if ! "$dir/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" "${size[@]}" -rss_limit_mb=2048 \
       -artifact_prefix="$dir/crash-$t-" "$corpus" "$seeds" "${more[@]}" 2> "$dir/fuzz_$t.log"; then
    echo "fuzz_$t FAILED (see $dir/fuzz_$t.log)"
    tail -n 30 "$dir/fuzz_$t.log"
    status=1
  else
    tail -n 1 "$dir/fuzz_$t.log"
  fi
  echo "== replay_$t, 32-bit"
  # What AddressSanitizer holds back of the memory freed, and the holes large inputs leave,
  # add up over a corpus that grows from run to run: under qemu-user one 32-bit process could
  # map no more at a few hundred megabytes and aborted in the sanitizer's allocator. So the
  # inputs go to a fresh process a hundred at a time, with a smaller hold, which still catches
  # a use of memory freed by the same input.
  if ! find "$corpus" "$seeds" "${more[@]}" -type f -print0 | sort -z |
       ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
       xargs -0 -n 100 "$dir32/replay_$t" > "$dir32/replay_$t.out" 2> "$dir32/replay_$t.log"; then
    echo "replay_$t FAILED (see $dir32/replay_$t.log; its last name is the input)"
    tail -n 30 "$dir32/replay_$t.log"
    status=1
  else
    awk '{ n += $1 } END { print n " inputs replayed" }' "$dir32/replay_$t.out"
  fi
done
exit $status
