# Sourced by scenarios that check a talking book in a real DAISY player, Debian's daisy-player,
# run in a private tmux server and read off its screen. Usage:
#
#   root=...; . "$root/tests/e2e/lib/daisy_player.sh"
#   daisy_player_available || { echo "skip: ..."; exit 77; }
#   daisy_player_start "$book_folder"          # waits for the list of headings
#   daisy_player_title                         # the title the player shows
#   daisy_player_total                         # its total length, hh:mm:ss
#   daisy_player_headings                      # LEVEL<tab>HEADING<tab>TIME, one line each
#   daisy_player_check_plays                   # plays the book through (see there)
#   daisy_player_fail "what went wrong"        # prints the screen and the player's log, exits 1
#
# Source it after program.sh when both are used: the server is ended at exit (after any exit
# handler already set when daisy_player_start runs), and by daisy_player_stop.
# Needs: root (the repository) set by the caller; tmux, gcc, daisy-player, the ja_JP.UTF-8
# locale and ALSA's sox output module (scripts/setup installs them).
: "${root:?set root before sourcing daisy_player.sh}"
broot=${RECITARA_BUILD_ROOT:-$root/build}
daisy_player_dir=""   # the run's own folder: tmux socket, home, logs
daisy_player_shim=$broot/daisy-player/asound_cards_shim.so
daisy_player_rows=50
daisy_player_cols=120

daisy_player_ended() { [ -s "$daisy_player_dir/status" ]; }
daisy_player_available() { command -v daisy-player >/dev/null 2>&1; }

daisy_player_screen() {
  tmux -S "$daisy_player_dir/tmux" capture-pane -p -t dp 2>/dev/null
}
daisy_player_pane() { # tmux format, e.g. '#{cursor_y}'
  tmux -S "$daisy_player_dir/tmux" display-message -p -t dp "$1" 2>/dev/null
}

# To standard error, so that a failure inside $(...) is seen too.
daisy_player_fail() {
  {
    echo "FAIL: $*"
    if [ -n "$daisy_player_dir" ] && [ -S "$daisy_player_dir/tmux" ]; then
      echo "  daisy-player's screen:"
      daisy_player_screen | sed -e 's/[[:space:]]*$//' |
        awk '{ line[NR] = $0 } $0 != "" { last = NR } END { for (i = 1; i <= last; i++) print "  | " line[i] }'
    fi
    if [ -n "$daisy_player_dir" ] && [ -s "$daisy_player_dir/stderr" ]; then
      echo "  daisy-player's error output:"
      sed 's/^/  | /' "$daisy_player_dir/stderr"
    fi
  } >&2
  exit 1
}

daisy_player_stop() {
  [ -n "$daisy_player_dir" ] || return 0
  if [ -S "$daisy_player_dir/tmux" ]; then
    # The player's own process group first: it plays through children of its own.
    local pid; pid=$(daisy_player_pane '#{pane_pid}')
    [ -z "$pid" ] || kill -- -"$pid" 2>/dev/null || true
    tmux -S "$daisy_player_dir/tmux" kill-server 2>/dev/null || true
  fi
  rm -rf "$daisy_player_dir"
  daisy_player_dir=""
}

# The preloaded library that lets the player start and play on a machine without a sound
# card (see its source); built with the host's gcc when its source is newer.
daisy_player_build_shim() {
  local src=$root/tests/e2e/daisy/asound_cards_shim.c
  if [ ! -f "$daisy_player_shim" ] || [ "$src" -nt "$daisy_player_shim" ]; then
    mkdir -p "$(dirname "$daisy_player_shim")"
    gcc -shared -fPIC -O2 -Wall -Wextra -Werror -o "$daisy_player_shim.new" "$src" -ldl ||
      daisy_player_fail "could not build $src"
    mv "$daisy_player_shim.new" "$daisy_player_shim"
  fi
}

# daisy_player_start BOOK-FOLDER: opens the book and waits (20 s at most) until the player
# shows its list of headings.
daisy_player_book=""
daisy_player_start() {
  local book=$1
  [ -f "$book/ncc.html" ] || daisy_player_fail "$book holds no ncc.html"
  book=$(cd "$book" && pwd)
  daisy_player_book=$book
  locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' || daisy_player_fail "the ja_JP.UTF-8 locale is missing (scripts/setup makes it)"
  daisy_player_build_shim
  daisy_player_stop
  daisy_player_dir=$(mktemp -d "${TMPDIR:-/tmp}/daisy-player.XXXXXX")
  # A home of its own: the player keeps its settings and a bookmark per book there. Without
  # settings it first asks for a sound device; these choose the first one, ALSA's default,
  # which ~/.asoundrc makes a null device.
  mkdir -p "$daisy_player_dir/home"
  printf '<?xml version="1.0"?>\n<prefs current-sink="0" speed="1.000000" cd_dev="/dev/sr0" cddb_flag="n"/>\n' \
    > "$daisy_player_dir/home/.daisy-player.xml"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$daisy_player_dir/home/.asoundrc"
  # Ends the server at exit, then whatever the scenario already had run at exit.
  local before=""
  eval "set -- $(trap -p EXIT)"
  [ $# -lt 3 ] || before=$3
  # shellcheck disable=SC2064  # the handler before is fixed now, on purpose
  trap "daisy_player_stop; $before" EXIT
  # -n: no look-ups on the network; -i: no bookmark, so it starts at the beginning. Its error
  # output (the mixer programs it looks for and does not need) goes to a file, off its screen.
  # The shell around it keeps its exit code: tmux may leave a pane's ended process unreaped.
  local q_book q_shim q_home q_err q_status q_sound
  printf -v q_book %q "$book"; printf -v q_shim %q "$daisy_player_shim"
  printf -v q_sound %q "$daisy_player_dir/sound"
  printf -v q_home %q "$daisy_player_dir/home"; printf -v q_err %q "$daisy_player_dir/stderr"
  printf -v q_status %q "$daisy_player_dir/status"
  LC_ALL=ja_JP.UTF-8 tmux -u -S "$daisy_player_dir/tmux" -f /dev/null new-session -d -s dp \
    -x "$daisy_player_cols" -y "$daisy_player_rows" \
    "env HOME=$q_home LC_ALL=ja_JP.UTF-8 TERM=screen LD_PRELOAD=$q_shim DAISY_PLAYER_SOUND_LOG=$q_sound daisy-player $q_book -n -i -d default:alsa 2>$q_err; echo \$? >$q_status" ||
    daisy_player_fail "tmux could not start"
  # Once the book ends the screen stays, for reading.
  tmux -S "$daisy_player_dir/tmux" set-option -w -t dp remain-on-exit on >/dev/null
  for _ in $(seq 100); do
    daisy_player_screen | sed -n 2p | grep -q 'total length:' && return 0
    daisy_player_ended && daisy_player_fail "daisy-player ended (exit code $(cat "$daisy_player_dir/status")) before it showed the book"
    sleep 0.2
  done
  daisy_player_fail "daisy-player did not show the book within 20 s"
}

# The book's title, at the right of the first row.
daisy_player_title() {
  daisy_player_screen | sed -n 1p | sed -E 's/^.*J\. Lemmens +//; s/[[:space:]]+$//'
}
# The total length shown, hh:mm:ss.
daisy_player_total() {
  daisy_player_screen | sed -n 2p | sed -nE 's/.*total length: ([0-9]+:[0-9]{2}:[0-9]{2}).*/\1/p'
}
# "P N": the screen of the list shown and how many there are.
daisy_player_page() {
  daisy_player_screen | sed -n 2p | sed -nE 's/.* ([0-9]+)\/([0-9]+) -*[[:space:]]*$/\1 \2/p'
}

# One row of the list as LEVEL<tab>HEADING<tab>TIME: two spaces before a level-1 heading and
# three more a level; the dot leader after the text; the item's playing time (its own, or with
# the items below it at the selected level) last, when shown.
daisy_player_item() {
  awk '{
    sub(/[ \t]+$/, "")
    indent = match($0, /[^ ]/) - 1
    if (indent < 2 || (indent - 2) % 3 != 0) next
    rest = substr($0, indent + 1)
    time = ""
    if (match(rest, /[0-9][0-9]:[0-9][0-9]$/)) time = substr(rest, RSTART)
    # The leftmost dot leader ends the heading; a heading too long for one leaves none.
    if (match(rest, / +\. \./)) heading = substr(rest, 1, RSTART - 1)
    else { heading = rest; sub(/( +[0-9][0-9]:[0-9][0-9])+$/, "", heading) }
    if (heading == "") next
    printf "%d\t%s\t%s\n", (indent - 2) / 3 + 1, heading, time
  }'
}

# Every item of the book's list, over all its screens, as LEVEL<tab>HEADING<tab>TIME.
daisy_player_headings() {
  local page total
  read -r page total <<<"$(daisy_player_page)"
  [ -n "${total:-}" ] || daisy_player_fail "the player shows no screen number"
  local shown=$page
  while :; do
    daisy_player_screen | sed -n "3,${daisy_player_rows}p" | daisy_player_item
    [ "$shown" -lt "$total" ] || break
    tmux -S "$daisy_player_dir/tmux" send-keys -t dp NPage
    for _ in $(seq 25); do read -r page total <<<"$(daisy_player_page)"; [ "$page" != "$shown" ] && break; sleep 0.2; done
    [ "$page" != "$shown" ] || daisy_player_fail "page-down did not show screen $((shown + 1))"
    shown=$page
  done
  # Back to the first screen, where playing starts.
  while [ "$shown" -gt 1 ]; do
    tmux -S "$daisy_player_dir/tmux" send-keys -t dp PPage; sleep 0.3; shown=$((shown - 1))
  done
}

# Where the player is playing and how far into it: PLACE<tab>ELAPSED<tab>LINE, PLACE counting
# rows over the screens of the list, ELAPSED as mm:ss, LINE the item's row as shown; empty when
# nothing plays. While it plays, the player shows the time played and the time left of the
# item before its usual time. (Its cursor moves only among the items of the selected level.)
daisy_player_playing() {
  local page total
  read -r page total <<<"$(daisy_player_page)"
  daisy_player_screen | awk -v base="$(( (${page:-1} - 1) * daisy_player_rows ))" '
    NR > 2 && match($0, /[^0-9:][0-9][0-9]:[0-9][0-9] +[0-9][0-9]:[0-9][0-9][ \t]*$/) {
      printf "%d\t%s\t%s\n", base + NR - 1, substr($0, RSTART + 1, 5), $0; exit }'
}

# What reached the sound device, as the preloaded library noted it: the book's audio files the
# player opened (their names, each once, in the order first opened; it also makes files of its
# own elsewhere) and the seconds of sound written.
daisy_player_audio_opened() {
  [ -f "$daisy_player_dir/sound" ] || return 0
  awk -v dir="$daisy_player_book/" '$1 == "open" {
      path = substr($0, 6)
      if (index(path, dir) == 1 && !seen[path]++) print substr(path, length(dir) + 1) }' "$daisy_player_dir/sound"
}
daisy_player_sound_seconds() {
  awk '$1 == "play" && $3 > 0 { s += $2 / $3 } END { printf "%.3f\n", s }' "$daisy_player_dir/sound" 2>/dev/null ||
    echo 0.000
}

# Starts playing at the first item and prints what daisy_player_playing shows then. The
# player may drop a key pressed while it is still setting up: Enter goes again until it plays.
daisy_player_press_play() {
  local state=""
  for _ in 1 2 3 4 5; do
    tmux -S "$daisy_player_dir/tmux" send-keys -t dp Enter
    for _ in $(seq 20); do state=$(daisy_player_playing); [ -n "$state" ] && break; sleep 0.1; done
    [ -n "$state" ] && break
  done
  [ -n "$state" ] || daisy_player_fail "Enter did not start playing"
  printf '%s\n' "$state"
}

# daisy_player_check_plays [SECONDS]: starts playing at the first item and follows the player
# until it ends the book by itself (SECONDS at most, default 60). Fails unless the time played
# of an item went forward, the items played came in the order of the list, sound reached the
# device and the player ended on its own with exit code 0. Prints each item it saw playing, in
# order, as LEVEL<tab>HEADING (a short one may go by between two looks). The screen keeps time
# by the player's clock: daisy_player_audio_opened tells which audio files it really played.
daisy_player_check_plays() {
  local limit=${1:-60} state="" place elapsed line last_place="" last_elapsed="" advanced=0
  local deadline=$((SECONDS + limit))
  state=$(daisy_player_press_play)
  while :; do
    if [ -n "$state" ]; then
      IFS=$'\t' read -r place elapsed line <<<"$state"
      if [ "$place" = "$last_place" ]; then
        [ "$elapsed" = "$last_elapsed" ] || advanced=1
      else
        [ -z "$last_place" ] || [ "$place" -gt "$last_place" ] ||
          daisy_player_fail "the player went back from item row $last_place to $place"
        printf '%s\n' "$line" | daisy_player_item | cut -f1,2
      fi
      last_place=$place; last_elapsed=$elapsed
    fi
    [ $SECONDS -lt $deadline ] && ! daisy_player_ended || break
    sleep 0.05
    state=$(daisy_player_playing)
  done
  daisy_player_ended || daisy_player_fail "the player did not end the book within $limit s"
  local status; status=$(cat "$daisy_player_dir/status")
  [ "$status" = 0 ] || daisy_player_fail "the player ended with exit code $status"
  [ $advanced = 1 ] || daisy_player_fail "the time played never went forward"
  awk -v s="$(daisy_player_sound_seconds)" 'BEGIN { exit !(s > 0) }' ||
    daisy_player_fail "no sound reached the sound device"
}
