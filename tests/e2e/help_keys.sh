#!/usr/bin/env bash
# The real program from its dist folder, as a user starts it: the Help menu's version
# item, reached with Alt+H and V, shows the version box, and Enter closes it. With no program
# for .txt, as in a fresh Wine prefix, F1 and Alt+H, C cannot open the manual and the command
# list: a box says so and names the file, and Enter closes it. (That the help files open from
# the program's folder is checked through the program's shell hook in the Windows tests.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib/program.sh"
probe=$win/tests/tools/recitara_probe.exe
# The message of the box titled $1, in UTF-8; fails while there is none.
box_text() { "$winerun" "$probe" boxtext "$1" 2>/dev/null | tr -d '\r' | iconv -f CP932 -t UTF-8; }

# No start-up check: this scenario is about the help menu, not the network.
forget_settings
setting Opetion1 0
# What a fresh prefix has: no program for .txt (the list tests set one of their own).
"$winerun" reg delete 'HKCR\.txt' /f >/dev/null 2>&1 || true
# The key holds nothing but the switch written above: leave no half-made settings behind.
after_program() { forget_settings; }

# Started in another folder, as a shortcut may start it: the program looks for its help files
# beside itself all the same.
start_program --in "$broot"
sleep 3  # the start-up sequence may still be speaking its greeting
focus_main_window
press alt+h 1
press v 0
box=$(wait_window 'バージョン情報') || true
[ -n "$box" ] || fail "Help > Version showed no version box"
xdotool windowfocus "$box" 2>/dev/null || true
press Return 0
closed=0
for _ in $(seq 20); do  # a closing window can take Wine two seconds without a window manager
  find_window バージョン情報 > /dev/null || { closed=1; break; }
  sleep 0.5
done
[ $closed = 1 ] || fail "the version box did not close on Enter"

# open_refused WHAT FILE KEY...: the keys open FILE, which no program can open here; a box
# titled Recitara names it, and Enter closes the box.
open_refused() {
  local what=$1 file=$2 text="" box=""
  shift 2
  focus_main_window
  for key in "$@"; do press "$key"; done
  for _ in $(seq 40); do text=$(box_text Recitara || true); [ -n "$text" ] && break; sleep 0.5; done
  [ -n "$text" ] || fail "$what showed nothing when $file could not be opened"
  case $text in
    *"\\$file"を開けませんでした。*この種類のファイルを開くプログラムが、Windowsに設定されていません。*) ;;
    *) fail "$what: the box says '$text'" ;;
  esac
  # The box is the window titled Recitara that is not the main window.
  for w in $(xdotool search --name '.' 2>/dev/null); do
    [ "$w" != "$window" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Recitara ] && box=$w
  done
  [ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null || true
  press Return 0
  for _ in $(seq 20); do box_text Recitara > /dev/null || return 0; sleep 0.5; done
  fail "$what: the box did not close on Enter"
}
open_refused F1 manual.txt F1
open_refused "Help > Command list" command.txt alt+h c

close_program
echo "ok: Help > Version shows the version box; F1 and Help > Command list say when the file cannot be opened"
