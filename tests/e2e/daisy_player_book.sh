#!/usr/bin/env bash
# A talking book made by the program's own writer, with real audio, opened in a real DAISY
# player: every file is well-formed XML; the player lists the title and the headings in order
# at their levels, shows a total length that is the audio's to the second, and plays the book
# through to its end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib/daisy_player.sh"
if ! daisy_player_available; then
  echo "skip: daisy-player is not installed (scripts/setup installs it)"
  exit 77
fi
tool=$broot/native/tests/tools/daisy_sample_book
[ -x "$tool" ] || daisy_player_fail "$tool is missing: build the native tree (scripts/build native)"

work=$(mktemp -d "${TMPDIR:-/tmp}/daisy-book.XXXXXX")
after_book() { rm -rf "$work"; }
trap after_book EXIT
book=$work/book

# LEVEL, HEADING, AUDIO FILE, each sentence's length in seconds (the first is the heading read
# aloud). The first row is the title. A file runs on from one section into the next, and
# the total (13.2 s) stays clear of a half second, where players may round either way.
table=$(printf '%s\n' \
  $'1\t夜の図書館\ta001.wav\t1.6' \
  $'1\t第一章　はじまり\ta002.wav\t1.2 2.3' \
  $'2\t第一節\ta002.wav\t0.8 1.9' \
  $'2\t第二節\ta003.wav\t1.1 2.4' \
  $'1\tあとがき\ta003.wav\t0.9 1.0')
"$tool" "$book" <<<"$table" || daisy_player_fail "the sample book could not be written"
expected_headings=$(cut -f1,2 <<<"$table")

# ---- every file is well-formed ----
xml_files=("$book"/*.html "$book"/*.smil)
[ "${#xml_files[@]}" -ge 7 ] || daisy_player_fail "the book has only ${#xml_files[@]} XML files: $(ls "$book")"
for f in "${xml_files[@]}"; do
  xmllint --noout --nonet "$f" || daisy_player_fail "$(basename "$f") is not well-formed"
done

# ---- the audio's own length, from the wave files ----
total=$(python3 - "$book"/*.wav <<'PY'
import sys, wave
seconds = 0.0
for path in sys.argv[1:]:
    with wave.open(path) as w:
        seconds += w.getnframes() / w.getframerate()
if abs(seconds % 1 - 0.5) < 0.2:
    sys.exit(f"the audio lasts {seconds:.3f} s, too near a half second to compare")
s = round(seconds)
print(f"{s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d}")
PY
) || daisy_player_fail "could not measure the audio"

# ---- the player's list ----
daisy_player_start "$book"
title=$(daisy_player_title)
[ "$title" = "夜の図書館" ] || daisy_player_fail "the player shows the title '$title'"
shown_total=$(daisy_player_total)
[ "$shown_total" = "$total" ] || daisy_player_fail "the player shows a total length of '$shown_total', the audio lasts $total"
shown_headings=$(daisy_player_headings | cut -f1,2)
[ "$shown_headings" = "$expected_headings" ] ||
  daisy_player_fail "the player lists (level, heading):"$'\n'"$shown_headings"$'\n'"expected:"$'\n'"$expected_headings"

# ---- playing ----
played=$(daisy_player_check_plays 60)
[ -n "$played" ] || daisy_player_fail "no item was seen playing"
# Each item seen playing, in the order of the book (a short one may pass unseen), ending with
# the last: the player went through every audio file to the end.
rest=$expected_headings
while IFS= read -r item; do
  case $'\n'"$rest"$'\n' in
    *$'\n'"$item"$'\n'*) rest=${rest#*"$item"} ;;
    *) daisy_player_fail "'$item' played out of the book's order (seen playing: $(tr '\n' ' ' <<<"$played"))" ;;
  esac
done <<<"$played"
[ "$(tail -n 1 <<<"$played")" = "$(tail -n 1 <<<"$expected_headings")" ] ||
  daisy_player_fail "the last item played is '$(tail -n 1 <<<"$played")', not the book's last"
# The screen's clock runs whether or not there is sound: every audio file was opened, in the
# book's order, and its sound written to the device.
opened=$(daisy_player_audio_opened | tr '\n' ' ')
[ "$opened" = "a001.wav a002.wav a003.wav " ] || daisy_player_fail "the player opened the audio files: $opened"
daisy_player_stop
echo "ok: the sample book is well-formed and daisy-player lists its $(wc -l <<<"$expected_headings") headings, its length ($total) and plays it through"
