#!/usr/bin/env bash
# Recording through the real program and real keys, with the SAPI stand-in's voices and the
# converter HFAudio: the refusals of F2, F3 and F4; F2 over text files in several encodings
# and a rich-text file; a second F2 giving time-stamped names; F3 with removal on; F4 with
# clipboard text; previews with F9 and F10 leaving no file; Esc during a slow recording;
# MP3 mode with the converter present and absent; one Open JTalk recording to MP3.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
press_pause=0.4  # a dialog of the job takes a moment to come up
. "$root/tests/e2e/lib/program.sh"
probe=$win/tests/tools/recording_probe.exe
prefix=${RECITARA_WINEPREFIX:-$broot/wineprefix}
data=$prefix/drive_c/ProgramData/Harrowfen/Recitara
work=$broot/e2e-recording
key=$recitara_key

# Time-stamped names hold Japanese characters, which Wine can store only under a host locale
# of code page 932's language; generate one for this build root when the host has none.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$'; then
  if [ ! -d "$broot/locale/ja_JP.UTF-8" ]; then
    mkdir -p "$broot/locale"
    localedef -i ja_JP -f UTF-8 "$broot/locale/ja_JP.UTF-8" 2>/dev/null || true
  fi
  export LOCPATH=$broot/locale
fi

probe() { "$winerun" "$probe" "$@" 2>/dev/null | tr -d '\r'; }

# A program folder as a user unpacks it: Recitara finds HFAudio\HFAudio.exe beside itself,
# whatever folder it is started in (here the folder of the texts, as a shortcut might say).
rm -rf "$work"
mkdir -p "$work/prog/HFAudio" "$work/texts"
cp "$win/dist/Recitara.exe" "$win/dist/HFSpeech.dll" "$win/dist/HFFile.dll" "$win/dist/HFString.dll" "$work/prog/"
cp "$win/dist/HFAudio/HFAudio.exe" "$work/prog/HFAudio/"
texts_win="Z:$(echo "$work/texts" | sed 's#/#\\#g')"

sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
sjis 'これは本文です。' > "$work/texts/plain.txt"
printf '%s' 'これは本文です。' | iconv -f UTF-8 -t EUC-JP > "$work/texts/euc.txt"
printf '%s' 'これは本文です。' > "$work/texts/utf8.txt"
{ printf '\xff\xfe'; printf '%s' 'これは本文です。' | iconv -f UTF-8 -t UTF-16LE; } > "$work/texts/utf16.txt"
printf '%s' '{\rtf1\ansi\ansicpg932{\fonttbl{\f0 MS Gothic;}}\f0 \'"'"'82\'"'"'b1\'"'"'82\'"'"'ea\par}' > "$work/texts/rich.rtf"
long=""; for _ in $(seq 6); do long="$long本文です本文です"; done
for n in 1 2 3; do sjis "$long" > "$work/texts/slow$n.txt"; done
sjis '今日はいい天気ですね。明日も晴れるでしょう。' > "$work/texts/jtalk.txt"

# Started from the folder of the texts, as a shortcut might start it.
start_recitara() {
  start_program --exe "$work/prog/Recitara.exe" --in "$work/texts" \
    --ready '[ "$(probe focus || true)" = 101 ]' "$@"
}

expect_message() {
  local got=""
  for _ in $(seq 40); do got=$(probe message || true); [ -n "$got" ] && break; sleep 0.25; done
  [ "$got" = "$1" ] || fail "$2: message '$got', expected '$1'"
  probe ok
  for _ in $(seq 40); do probe message >/dev/null || break; sleep 0.25; done
  sleep 0.3
  # Without a window manager the X focus does not come back to the main window by itself.
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.8
}
wait_recording_done() {
  for _ in $(seq 20); do [ "$(probe recording)" = 1 ] && break; sleep 0.2; done
  for _ in $(seq 600); do
    if [ "$(probe recording)" = 0 ]; then
      sleep 0.5
      xdotool windowfocus "$window" 2>/dev/null || true
      sleep 0.3
      return 0
    fi
    sleep 0.5
  done
  fail "$1: the recording never ended"
}
register() {
  press ctrl+o
  sleep 1.5
  xdotool type --delay 20 "$texts_win"; press Return; sleep 1
  xdotool type --delay 20 "$1"; press Return; sleep 1.5
}
# Without a window manager Wine gives the focus back a second or two after a box closes.
focus_becomes() {  # control id; prints the last id seen, succeeds when it became the given one
  local f=""
  for _ in $(seq 20); do f=$(probe focus || true); [ "$f" = "$1" ] && break; sleep 0.3; done
  echo "$f"; [ "$f" = "$1" ]
}
clean_data() { rm -f "$data"/*.wav "$data"/*.mp3; }
count() { find "$data" -maxdepth 1 -name "$1" | wc -l; }
wav_field() {  # offset length of a little-endian field of the wave header
  od -An -tu"$2" -j "$1" -N "$2" "$3" | tr -d ' '
}

# ---- wave mode, defaults ----
"$winerun" reg delete "$key" /f >/dev/null 2>&1 || true
setting Opetion16 0
start_recitara
mkdir -p "$data"; clean_data

press F2; expect_message '録音するテキストファイルをリストに登録して下さい' F2
f=$(focus_becomes 101) || fail "after the F2 refusal the focus is on control $f, not on the text list"
press F3; expect_message '録音するテキストファイルをリストに登録して下さい' F3
probe clip-clear
press F4; expect_message 'クリップボードにテキストデータが無いため、録音することができません。' F4
[ "$(count '*.wav')" = 0 ] || fail "a refused command recorded something"

register '"plain.txt" "euc.txt" "utf8.txt" "utf16.txt" "rich.rtf"'
press F2; wait_recording_done "F2"
for n in plain euc utf8 utf16 rich; do
  f=$data/$n.wav
  [ -s "$f" ] || fail "F2 left no $n.wav"
  [ "$(wav_field 24 4 "$f")" = 11025 ] || fail "$n.wav is not at 11.025 kHz"
  [ "$(wav_field 22 2 "$f")" = 1 ] || fail "$n.wav is not mono"
done
sleep 1
focus_becomes 113 >/dev/null || fail "after F2 the audio list does not have the focus"

# Again: the names are taken, so every file gets a time-stamped name.
press F2; wait_recording_done "second F2"
[ "$(count '*（*年*月*日*時*分*秒）.wav')" = 5 ] || fail "a second F2 did not give five time-stamped names"

# F3 with removal on records the selected (first) entry and removes it.
clean_data
xdotool windowfocus "$window" 2>/dev/null || true
press Tab  # back round to the text list
while [ "$(probe focus)" != 101 ]; do press Tab; done
press F3; wait_recording_done "F3"
[ "$(count '*.wav')" = 1 ] || fail "F3 recorded $(count '*.wav') files"

probe clip-set "クリップボードの文です"
press F4; wait_recording_done "F4"
[ "$(count 'ClipText（*）.wav')" = 1 ] || fail "F4 left no ClipText recording"

press F9; sleep 3; press F10; sleep 3
[ ! -e "$data/Temp/Test1.wav" ] && [ ! -e "$data/Temp/Test2.wav" ] || fail "a preview file stayed"
close_program

# ---- cancel while the second of three is spoken ----
# One at a time ("同時に録音する数" 1): with more, the first would still be being spoken too.
setting Opetion8 1
start_recitara RECITARA_TONE_SLOW_MS=25
clean_data
register '"slow1.txt" "slow2.txt" "slow3.txt"'
press F2
for _ in $(seq 200); do [ -e "$data/slow2.wav" ] && break; sleep 0.1; done
[ -e "$data/slow2.wav" ] || fail "the second recording never started"
press Escape
wait_recording_done "cancel"
[ -e "$data/slow1.wav" ] || fail "the cancel took the first recording too"
[ ! -e "$data/slow2.wav" ] && [ ! -e "$data/slow3.wav" ] || fail "the cancel left a file of the second or third source"
# The next job is not cancelled by the request of the last one.
clean_data
press F2; wait_recording_done "after cancel"
[ "$(count 'slow*.wav')" = 3 ] || fail "the job after a cancelled one recorded $(count 'slow*.wav') files"
close_program
setting Opetion8 0

# ---- MP3 mode, converter present then absent ----
setting Opetion16 10
start_recitara
clean_data
register '"plain.txt" "utf8.txt"'
press F2; wait_recording_done "MP3 F2"
[ -s "$data/plain.mp3" ] && [ -s "$data/utf8.mp3" ] || fail "MP3 mode made no MP3 files"
[ "$(count '*.wav')" = 0 ] || fail "MP3 mode left wave files beside the MP3 files"
mv "$work/prog/HFAudio/HFAudio.exe" "$work/prog/HFAudio/HFAudio.off"
press F2; wait_recording_done "MP3 F2 without converter"
# Once for the job, however many files it kept.
expect_message 'MP3変換プログラム（HFAudio\HFAudio.exe）が見つかりません。録音はWAVファイルのまま残しました。' "MP3 F2 without converter"
[ "$(count '*.wav')" = 2 ] || fail "without the converter the wave files did not stay"
f=$(find "$data" -maxdepth 1 -name 'plain*.wav' | head -1)
[ "$(wav_field 24 4 "$f")" = 48000 ] && [ "$(wav_field 22 2 "$f")" = 2 ] || fail "MP3 mode did not record 48 kHz stereo"
[ -s "$data/plain.mp3" ] || fail "an earlier MP3 was lost"
mv "$work/prog/HFAudio/HFAudio.off" "$work/prog/HFAudio/HFAudio.exe"
close_program

# ---- one real Open JTalk recording to MP3 ----
setting Opetion12 2
start_recitara
clean_data
register '"jtalk.txt"'
press F2; wait_recording_done "Open JTalk"
mp3=$data/jtalk.mp3
[ -s "$mp3" ] || fail "the Open JTalk recording made no MP3"
# 192 kbit/s constant: the size gives the length. Twenty-two characters of Japanese take a
# few seconds; the tone voices would take 1.3 s.
ms=$(( $(stat -c %s "$mp3") * 8 / 192 ))
[ "$ms" -gt 2500 ] && [ "$ms" -lt 12000 ] || fail "the Open JTalk MP3 lasts $ms ms"
close_program
# ---- a talking book of a work with headings, opened in a real DAISY player ----
# The library's work when it is beside the checkout, else one of our own with headings.
. "$root/tests/e2e/lib/daisy_player.sh"
aozora=${RECITARA_AOZORA_DIR:-$root/../shared/aozora}
if [ -f "$aozora/works/04-nakajima-gojo-shusse.txt" ]; then
  cp "$aozora/works/04-nakajima-gojo-shusse.txt" "$work/texts/gojo.txt"
  expected=$(printf '1\t%s\n' 悟浄出世 一 二 三 四 五 六 七)
  whole=0  # six minutes of tone: the player plays its start
  rate=20  # the tone voice at its fastest
else
  sjis $'山の話\r\n作者名\r\n\r\n［＃中見出し］一［＃中見出し終わり］\r\n\r\n　朝が来た。山の上から日が昇り、鳥が鳴き始めた。「おはよう。今日もいい天気だね。」と声がした。\r\n\r\n［＃中見出し］二［＃中見出し終わり］\r\n\r\n［＃小見出し］夜［＃小見出し終わり］\r\n\r\n　夜が来た。星が出た。月が山の向こうから静かに昇ってきた。\r\n' > "$work/texts/gojo.txt"
  expected=$(printf '1\t%s\n' 山の話 一 二; printf '2\t夜\n')
  whole=1
  rate=0   # the slowest: long enough a section for the player's clock to move in it
fi
setting Opetion7 1   # 録音の形式: DAISY図書
setting Opetion12 0  # the tone voice
setting Opetion14 $rate
setting Opetion16 4  # 22.05 kHz 16-bit mono, a rate DAISY players are made for
start_recitara
book=$data/gojo
rm -rf "$book" "$book.tmp"; clean_data
register '"gojo.txt"'
press F2; wait_recording_done "DAISY book"
[ -f "$book/ncc.html" ] || fail "the job made no book (data folder: $(ls "$data" | tr '\n' ' '))"
[ ! -e "$book.tmp" ] || fail "the book's building folder stayed"
[ "$(count '*.wav')" = 0 ] || fail "a book's job left wave files in the data folder"
close_program
setting Opetion7 0
for f in "$book"/*.html "$book"/*.smil; do
  xmllint --noout --nonet "$f" || fail "$(basename "$f") of the book is not well-formed"
done
# The audio's own length, rounded and cut to the second: the player shows it cut.
totals=$(python3 - "$book"/a*.wav <<'PY'
import sys, wave
seconds = sum(w.getnframes() / w.getframerate() for w in map(wave.open, sys.argv[1:]))
for s in (int(seconds + 0.5), int(seconds)):
    print(f"{s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d}")
PY
)
total=$(head -n 1 <<<"$totals")
daisy_player_start "$book"
shown_total=$(daisy_player_total)
grep -qx "$shown_total" <<<"$totals" || daisy_player_fail "the player shows a book of $shown_total, its audio lasts $total"
shown=$(daisy_player_headings | cut -f1,2)
[ "$shown" = "$expected" ] || daisy_player_fail "the player lists (level, heading):"$'\n'"$shown"$'\n'"expected:"$'\n'"$expected"
if [ $whole = 1 ]; then
  played=$(daisy_player_check_plays 60)
  [ "$(tail -n 1 <<<"$played")" = "$(tail -n 1 <<<"$expected")" ] || daisy_player_fail "the book did not play to its last heading"
else
  # Its start: the time played goes forward and the first audio file reaches the device.
  first=$(daisy_player_press_play | cut -f2)
  for _ in $(seq 50); do [ "$(daisy_player_playing | cut -f2)" != "$first" ] && break; sleep 0.2; done
  [ "$(daisy_player_playing | cut -f2)" != "$first" ] || daisy_player_fail "the time played never went forward"
  [ "$(daisy_player_audio_opened | head -n 1)" = a001.wav ] || daisy_player_fail "the player did not open a001.wav first"
fi
daisy_player_stop
echo "ok: refusals, F2 in five encodings, time stamps, F3, F4, previews, cancel, MP3 mode, Open JTalk ($ms ms), a DAISY book ($total) in daisy-player"
