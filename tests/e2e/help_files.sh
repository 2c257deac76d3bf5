#!/usr/bin/env bash
# manual.txt and command.txt beside Recitara.exe in each Windows tree: Shift_JIS with CR LF,
# the same in both trees, and between them naming every menu command with its key.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
broot=${RECITARA_BUILD_ROOT:-$root/build}

trees=()
for tree in win64 win32; do
  [ -f "$broot/$tree/build.ninja" ] && trees+=("$tree")
done
[ ${#trees[@]} -gt 0 ] || { echo "FAIL: no Windows tree under $broot"; exit 1; }

for tree in "${trees[@]}"; do
  for name in manual.txt command.txt; do
    f=$broot/$tree/dist/$name
    [ -f "$f" ] || { echo "FAIL: $f is missing"; exit 1; }
    iconv -f CP932 -t UTF-8 "$f" > /dev/null || { echo "FAIL: $f is not Shift_JIS"; exit 1; }
    cmp -s "$f" "$broot/${trees[0]}/dist/$name" || { echo "FAIL: $name differs between trees"; exit 1; }
  done
done

python3 - "$root/Recitara/resources/recitara.rc" "$broot/${trees[0]}/dist" <<'PY'
import re, sys
rc_path, dist = sys.argv[1], sys.argv[2]
failures = []

def load(name):
    data = open(f"{dist}/{name}", "rb").read()
    if b"\r\n" not in data or data.replace(b"\r\n", b"").find(b"\n") >= 0 or data.replace(b"\r\n", b"").find(b"\r") >= 0:
        failures.append(f"{name}: not every line ends with CR LF")
    if not data.endswith(b"\r\n"):
        failures.append(f"{name}: the last line has no CR LF")
    return data.decode("cp932")

manual, commands = load("manual.txt"), load("command.txt")
command_lines = commands.split("\r\n")

def unescape_trail_bytes(text):
    # The resource script doubles a backslash that is the trail byte of a double-byte character.
    out, i = [], 0
    while i < len(text):
        out.append(text[i])
        if text[i] != "\\" and text[i].encode("cp932", "replace").endswith(b"\\") and text[i + 1:i + 2] == "\\":
            i += 1
        i += 1
    return "".join(out)

rc = unescape_trail_bytes(open(rc_path, "rb").read().decode("cp932"))
menu = rc[rc.index("HFM MENU"):rc.index("RMenu MENU")]
items = re.findall(r'MENUITEM "([^"]*)", (\d+)', menu)
popups = re.findall(r'POPUP "([^"]*)"', menu)
if len(items) < 30:
    failures.append(f"only {len(items)} menu items found in the resource script")

def plain(caption):
    return re.sub(r"\(&(.)\)", r"(\1)", caption)

for caption, ident in items:
    text, _, key = caption.partition("\\t")
    key = key.replace("\\t", "")
    name = re.sub(r"\(&.\)", "", text)
    if plain(text) not in commands:
        failures.append(f"command.txt lacks the menu item {plain(text)} ({ident})")
    if name not in manual:
        failures.append(f"manual.txt does not mention {name} ({ident})")
    if key and not any(line.startswith(key + "\u3000" + name) for line in command_lines):
        failures.append(f"command.txt has no line '{key}\u3000{name}' ({ident})")
for popup in popups:
    if plain(popup) not in commands:
        failures.append(f"command.txt does not name the menu {plain(popup)}")

# Keys without a menu item, and what every user has to know to find the recordings.
for needle in ["Tab\u3000", "Shift+Tab\u3000", "アプリケーションキー\u3000", "Esc\u3000"]:
    if not any(line.startswith(needle) for line in command_lines):
        failures.append(f"command.txt has no line for {needle.strip()}")
for needle in ["c:\\ProgramData\\Harrowfen\\Recitara", "ClipText", "HFAudio.exe", "MP3形式 192KBPS",
               "全般設定", "音声設定", "起動時に更新チェックを行う", "録音が完了した項目をリストから除外する",
               "音声なし", "SAPI5", "PCTalker", "NVDA", "F9", "F10", "HFSpeech.dll",
               "声が1つも表示されない", "MP3ファイルができない"]:
    if needle not in manual:
        failures.append(f"manual.txt does not mention {needle}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
echo "ok: help files in ${trees[*]}"
