#!/usr/bin/env bash
# The window program of the Windows build under Wine, on an X server of the
# script's own (cmake/wine.sh: ready within a time limit), with SDL's
# software renderer:
#
# 1. Its self-test pages (QM_WINDOW_TEST) against the Linux build's: the
#    program's own capture of its last pass the same picture on both, the
#    X server's capture of the Wine window the same as the program's, the
#    driver's report the same; only what the clock changes (a blinking key,
#    the start notice's 2.5 s) may stand otherwise in a slower run.
# 2. A player at the keys, driven by real X key presses (xdotool): the
#    program found beside itself in C:\Users\Usuário\Mis juegos\Korvan 4 €\
#    with its copy in "game"; a quick save (F5) to slot 1, the game moved
#    on, the slot loaded (F9) bringing the saved picture back, a screenshot
#    (F12) that is the machine's picture, Alt+F4; then the preferences
#    folder (SDL's, under AppData) holds sram.bin, the settings file, the
#    slot and the screenshot, and the settings name the copy in UTF-8.
# 3. The folder lock: a second copy started on the preferences folder of a
#    running one (a folder of other letters, through QM_PREF) says so and
#    writes nothing there.
#
#   window_wine.sh WIN_EXE LINUX_EXE DLL WORK WINE
#
# WIN_EXE and LINUX_EXE are the fixture programs of the two builds, DLL is
# SDL3.dll; WORK holds the Wine prefix (made once, kept), the runs and the
# captures (WORK/captures: linux/, wine/ and wine_x/ per page, the play's
# steps), for a person to look at.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine_common.sh
. "$here/wine_common.sh"

wine_check_args "$@"
wine_x_server "$work/x" 1920x1080x24 || exit 1
copy="$(dirname "$win_exe")/tools/input_cart/copy"
if ! diff -r "$copy" "$(dirname "$linux_exe")/tools/input_cart/copy" > /dev/null; then
  echo "The synthetic copies of the two builds differ: build both anew" >&2
  exit 1
fi
wine_boot "$wine" "$work"

install="$WINEPREFIX/drive_c/users/Usuário/Mis juegos/Korvan 4 €"
rm -rf "$install"
install_program "$install" "$win_exe" "$dll"
cp -rl "$copy" "$install/game"
exe="$install/$(basename "$win_exe")"
caps="$work/captures"
rm -rf "$caps"
mkdir -p "$caps/linux" "$caps/wine" "$caps/wine_x" "$caps/play"

# differing A B [FROM_ROW]: how many pixels differ between two pictures of
# one size (from that row down); -1 when they cannot be compared.
differing() {
  local from=${3:-0} t n w h
  t=$(mktemp -d)
  read -r w h <<< "$(identify -format '%w %h' "$1" 2>/dev/null)"
  [[ -n $h ]] || { echo -1; return; }
  convert "$1" -crop "${w}x$((h - from))+0+$from" +repage "PNG24:$t/a.png" 2>/dev/null
  convert "$2" -crop "${w}x$((h - from))+0+$from" +repage "PNG24:$t/b.png" 2>/dev/null
  n=$(compare -metric AE "$t/a.png" "$t/b.png" null: 2>&1)
  rm -rf "$t"
  # A large count comes as 1.2e+06.
  printf '%.0f\n' "$n" 2>/dev/null || echo -1
}
# differ_at A B: the places where two pictures differ, each grown by 2
# pixels, as WxH+X+Y.
differ_at() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -morphology Dilate Square:2 \
    -define connected-components:verbose=true -connected-components 8 null: 2>&1 |
    awk 'NR > 1 && $NF != "srgb(0,0,0)" { print $2 }'
}
# clock_only BLINKS NOTICE PLACES...: whether each place is one that the
# clock may change between two runs: with BLINKS a blinking element's (a
# key or a pad button of the picture, at most 24 pixels high, or the prompt
# of a row waiting for an input, at most 30 by 220), with NOTICE the notice
# box's at the top (above row 42).
clock_only() {
  local blinks=$1 notice=$2 p w h y
  shift 2
  (($# > 0)) || return 1
  for p in "$@"; do
    w=${p%%x*} h=${p#*x} h=${h%%+*} y=${p##*+}
    ((blinks && w <= 220 && h <= 30)) || ((notice && y + h <= 42)) || return 1
  done
}
# pixel PNG X Y: "R G B" of one pixel.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
# grab ID PNG: the X server's picture of the window.
grab() {
  rm -f "$2"
  timeout 20 xwd -silent -id "$1" | convert xwd:- "PNG24:$2" 2>/dev/null
  [[ -f $2 ]]
}
# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= end)) && return 1
    sleep 0.2
  done
}
# x_shows ID PNG X_PNG: the X server's picture of the window, into X_PNG,
# is the program's own capture.
x_shows() {
  grab "$1" "$3" && [[ $(differing "$2" "$3") == 0 ]]
}

# --- 1. The self-test pages --------------------------------------------------

pause_pages="[video]
scale=2
aspect=square
filter=pixel

[game]
start_screen=0
"
start_pages=${pause_pages/start_screen=0/start_screen=1}
start_notice="Escape: menu   F5/F9: save/load game"
# Pages: the name, the passes, the settings (pause, start, or with the
# BIOS's boot shown), whether every mission is unlocked beforehand, and
# whether something on it blinks by the clock (the selected key of the
# keyboard and the pad's button, 450 ms on and off, a row's "Press a
# key" prompt, 400 ms): two runs, also two on Linux, may show it in either
# state, so there those places alone may differ. The gamepad pages that
# attach a virtual gamepad inside the test program, which cannot reach a
# program under Wine, are left out.
pages=(
  "nosuchpage 300 pause 0 0" "menu 600 pause 1 0" "settings 600 pause 1 0" "video 600 pause 1 0"
  "gametab 600 pause 1 0" "keyboard 600 pause 1 1" "kbcapture 600 pause 1 1" "kbscroll 600 pause 1 1"
  "kbswap 600 pause 0 1" "gamepad 600 pause 1 1" "records 600 pause 1 0" "cheats 600 pause 1 0"
  "debug 600 pause 1 0" "results 600 pause 1 0" "rushresults 600 pause 1 0" "arcade 600 start 1 0"
  "missions 600 start 1 0" "system 600 start 1 0" "mouse 600 start 0 0" "hotkeys 600 pause 0 0"
  "bossbar 600 bossbar 0 0" "screenshot 300 boot 0 0" "sounds 600 pause 0 0" "rename 600 pause 0 0"
  "play 1400 start 0 0" "mission3 1400 start 1 0"
)

# selftest SYSTEM PAGE PASSES SETTINGS UNLOCKED: one run; its capture, the
# X server's and the report in the captures folder, its exit code and
# standard error in WORK/pages/SYSTEM/PAGE.
selftest() {
  local system=$1 page=$2 passes=$3 kind=$4 unlocked=$5
  local dir="$work/pages/$system/$page"
  local pref="$dir/pref" hold="$dir/held" png="$caps/$system/$page.png"
  rm -rf "$dir"
  mkdir -p "$pref"
  case $kind in
    pause) printf '%s' "$pause_pages" ;;
    start) printf '%s' "$start_pages" ;;
    boot) printf '%s' "${pause_pages/start_screen=0/start_screen=0
fast_boot=0}" ;;
    bossbar) printf '%s' "${pause_pages/start_screen=0/start_screen=0
boss_bar=1}" ;;
  esac > "$pref/korvan4.ini"
  [[ $unlocked == 1 ]] && printf 'unlocked=6\nboss_rush=1\n' > "$pref/progress.ini"
  local run=() p=$pref/ c=$copy h=$hold cap=$png
  if [[ $system == wine ]]; then
    p="$(win_path "$pref")\\" c=$(win_path "$install/game") h=$(win_path "$hold") cap=$(win_path "$png")
    run=("$wine" "$exe")
  else
    run=(env SDL_VIDEODRIVER=x11 "$linux_exe")
  fi
  SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy QM_PREF="$p" QM_WINDOW_TEST="$passes,$cap,$page" \
    QM_WINDOW_TEST_HOLD="$h" timeout 180 "${run[@]}" --roms "$c" > "$dir/out" 2> "$dir/err" &
  local pid=$!
  if wait_for 150 test -f "$hold"; then
    local id
    id=$(xdotool search --onlyvisible --name '^Korvan 4$' 2>/dev/null | tail -1)
    # Wine hands the window's picture to the X server a little later.
    if [[ $system == wine && -n $id ]]; then
      wait_for 5 x_shows "$id" "$png" "$caps/wine_x/$page.png"
    fi
    tr -d '\r' < "$hold" > "$dir/report"
    rm -f "$hold"
  else
    echo held=no > "$dir/report"
  fi
  wait "$pid"
  local code=$?
  # A crash fails the page whatever exit code Wine gave.
  wine_crashed "$dir/err" && code="$code after a crash"
  echo "$code" > "$dir/code"
}

for row in "${pages[@]}"; do
  read -r page passes kind unlocked blinks <<< "$row"
  start=$SECONDS
  selftest linux "$page" "$passes" "$kind" "$unlocked"
  selftest wine "$page" "$passes" "$kind" "$unlocked"
  before=$failures
  l="$work/pages/linux/$page" w="$work/pages/wine/$page"
  [[ $(cat "$l/code") == 0 && $(cat "$w/code") == 0 ]] ||
    fail "$page: exit code $(cat "$l/code") on Linux, $(cat "$w/code") under Wine: $(tr '\n' ' ' < "$w/err")"
  grep -q '^page=' "$w/report" || fail "$page: the Wine run was not held at its end"
  # The frame count comes from the run. The start notice is shown 2.5 s by
  # the clock: a slower run may capture it gone.
  diff <(grep -v '^frame=' "$l/report") <(grep -v '^frame=' "$w/report") > "$w/report.diff"
  notice=0 note=""
  if grep -v '^notice=' "$l/report" | grep -v '^frame=' | cmp -s - <(grep -v '^notice=' "$w/report" | grep -v '^frame='); then
    if [[ -s $w/report.diff ]] && grep -q "^notice=$start_notice\$" "$l/report" "$w/report" &&
      grep -q '^notice=$' "$l/report" "$w/report"; then
      notice=1 note=", the start notice gone on one"
    fi
  fi
  [[ ! -s $w/report.diff || $notice == 1 ]] || fail "$page: the reports differ: $(tr '\n' ' ' < "$w/report.diff")"
  n=$(differing "$caps/linux/$page.png" "$caps/wine/$page.png")
  if [[ $n != 0 ]]; then
    places=$(differ_at "$caps/linux/$page.png" "$caps/wine/$page.png" | tr '\n' ' ')
    # shellcheck disable=SC2086
    clock_only "$blinks" "$notice" $places && n=0 note="$note, the clock's places differ: $places"
  fi
  [[ $n == 0 ]] || fail "$page: $n pixels differ between the Linux and the Wine capture"
  n=$(differing "$caps/wine/$page.png" "$caps/wine_x/$page.png")
  [[ $n == 0 ]] || fail "$page: $n pixels differ between the Wine program's capture and the X server's"
  [[ $failures == "$before" ]] && echo "ok   page $page: the same picture and report$note ($((SECONDS - start)) s)"
done

# --- 2. A player at the keys -----------------------------------------------

play_ok=$failures
# SDL's folder for the player's files: %APPDATA%\Quillmark\korvan4.
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Quillmark/korvan4"
rm -rf "$appdata"
mkdir -p "$appdata"
printf '[video]\nvsync=0\nscale=2\naspect=square\nfilter=pixel\n\n[game]\nfocus_pause=0\nstart_screen=0\n' \
  > "$appdata/korvan4.ini"
play="$work/play"
rm -rf "$play"
mkdir -p "$play"
W=640 H=448
# The notice box stays above this window row; the cartridge's frame counter
# and everything under it lie below.
below=40
keys() {
  xdotool windowfocus --sync "$id" 2>/dev/null
  xdotool "$@"
}
shot() { grab "$id" "$caps/play/$1.png"; }
game_shows() {
  shot running && [[ $(identify -format '%wx%h' "$caps/play/running.png") == "${W}x$H" ]] &&
    (($(pixel "$caps/play/running.png" $((W / 2)) $((H - 8)) | cut -d' ' -f3) > 0x30))
}
red_at_bottom() { pixel "$caps/play/$1.png" $((W / 2)) $((H - 8)) | cut -d' ' -f1; }

SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy QM_QUIT_AFTER=120 \
  timeout 150 "$wine" "$exe" > "$play/out" 2> "$play/err" &
pid=$!
id=""
wait_for 60 bash -c "xdotool search --onlyvisible --name '^Korvan 4\$' > '$play/id' 2>/dev/null"
id=$(tail -1 "$play/id")
if [[ -z $id ]] || ! wait_for 60 game_shows; then
  fail "the play: no game window under Wine: $(cat "$play/err")"
else
  # A held (fire) turns the backdrop red; paused there, F5 saves slot 1.
  keys keydown z
  sleep 0.4
  keys key p
  sleep 0.4
  keys keyup z
  shot 1-paused-before-save
  keys key F5
  wait_for 10 test -s "$appdata/state_1.bin" || fail "the play: F5 wrote no state_1.bin"
  sleep 0.3
  shot 2-saved
  # On with nothing held: blue again, the frame counter further.
  keys key p
  sleep 1
  keys key p
  sleep 0.4
  shot 3-moved-on
  n=$(differing "$caps/play/1-paused-before-save.png" "$caps/play/3-moved-on.png" $below)
  ((n > 1000)) || fail "the play: the game did not move on after the save ($n pixels differ)"
  (($(red_at_bottom 3-moved-on) < 0x40)) || fail "the play: still red after A was let go"
  # F9 brings the saved frame back: the same picture under the notice.
  keys key F9
  sleep 0.6
  shot 4-loaded
  n=$(differing "$caps/play/1-paused-before-save.png" "$caps/play/4-loaded.png" $below)
  [[ $n == 0 ]] || fail "the play: the loaded slot shows another picture ($n pixels differ)"
  (($(red_at_bottom 4-loaded) > 0x80)) || fail "the play: the loaded slot is not the red frame"
  # F12: the machine's picture, which the paused window shows doubled.
  keys key F12
  wait_for 10 bash -c "ls '$appdata/screenshots/'*.png > /dev/null 2>&1" || fail "the play: F12 wrote no screenshot"
  sleep 0.3
  shot 5-screenshot-taken
  screenshot=$(find "$appdata/screenshots" -name '*.png' 2> /dev/null | head -1)
  if [[ -n $screenshot ]]; then
    cp "$screenshot" "$caps/play/6-screenshot-file.png"
    convert "$caps/play/4-loaded.png" -sample 50% "PNG24:$play/halved.png"
    n=$(differing "$screenshot" "$play/halved.png" $((below / 2)))
    [[ $n == 0 ]] || fail "the play: the screenshot is not the window's picture ($n pixels differ)"
  fi
  keys key alt+F4
fi
wait_for 30 bash -c "! kill -0 $pid 2> /dev/null" || fail "the play: Alt+F4 did not end the program"
wait "$pid"
code=$?
wine_crashed "$play/err" && code="$code after a crash"
[[ $code == 0 ]] || fail "the play ended with $code: $(cat "$play/err")"
for f in sram.bin korvan4.ini state_1.bin; do
  [[ -s $appdata/$f ]] || fail "the play: $f is not in the preferences folder"
done
roms=$(sed -n 's/^roms=//p' "$appdata/korvan4.ini" | tr -d '\r')
[[ $roms == "$(win_path "$install/game")" ]] || fail "the play: the settings remember the copy as '$roms'"
if [[ $failures == "$play_ok" ]]; then
  echo "ok   play: slot 1 saved and loaded, a screenshot, Alt+F4; $(find "$appdata" -mindepth 1 -printf '%P ')"
fi

# --- 3. The folder lock -------------------------------------------------------

pref="$WINEPREFIX/drive_c/users/Usuário/Partidas guardadas/Korvan 4"
rm -rf "$pref"
mkdir -p "$pref"
printf '[video]\nvsync=0\nscale=2\n\n[game]\nfocus_pause=0\nstart_screen=0\n' > "$pref/korvan4.ini"
lock_ok=$failures
pref_w="$(win_path "$pref")\\"
QM_PREF="$pref_w" SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy QM_QUIT_AFTER=120 \
  timeout 150 "$wine" "$exe" > "$play/first.out" 2> "$play/first.err" &
first=$!
if ! wait_for 60 test -f "$pref/korvan4.lock" || ! wait_for 30 grep -q '^Title logo' "$play/first.err"; then
  fail "the lock: the first copy did not start: $(cat "$play/first.err")"
fi
# What identifies the folder's entries before the second copy runs.
state() { (cd "$pref" && find . -printf '%p %s %T@\n' | LC_ALL=C sort); }
before=$(state)
QM_PREF="$pref_w" SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy QM_QUIT_AFTER=3 \
  timeout 60 "$wine" "$exe" > "$play/second.out" 2> "$play/second.err"
code=$?
wine_crashed "$play/second.err" && code="$code after a crash"
[[ $code == 0 ]] || fail "the lock: the second copy ended with $code"
grep -q '^The game is already open: this copy saves nothing (' "$play/second.err" ||
  fail "the lock: the second copy did not say so: $(cat "$play/second.err")"
[[ $(state) == "$before" ]] || fail "the lock: the second copy wrote in the folder:
$(diff <(echo "$before") <(state))"
# The first one ends as a closed window ends it, and saves.
first_id=$(xdotool search --onlyvisible --name '^Korvan 4$' 2>/dev/null | tail -1)
if [[ -n $first_id ]]; then
  xdotool windowfocus --sync "$first_id" 2>/dev/null
  xdotool key alt+F4
fi
wait_for 30 bash -c "! kill -0 $first 2> /dev/null" || fail "the lock: the first copy did not end"
wait "$first"
wine_crashed "$play/first.err" && fail "the lock: the first copy crashed: $(cat "$play/first.err")"
[[ -s $pref/sram.bin ]] || fail "the lock: the first copy saved no sram.bin"
[[ $failures == "$lock_ok" ]] && echo "ok   lock: the second copy said so and wrote nothing; the first saved"

"$WINESERVER" -w
if [[ $failures != 0 ]]; then
  echo "$failures failures; the runs and captures are in $work" >&2
  exit 1
fi
echo "The window program under Wine does as the Linux one."
