#!/usr/bin/env bash
# The headless runner of the Windows build under Wine against the Linux
# build's, on the synthetic copy: every output of each run of the table the
# same bytes, the standard streams the same text and the exit codes the
# same; in an install folder of ASCII names and in one of other letters,
# spaces and a euro sign (C:\Users\Usuário\Mis juegos\Korvan 4 €\), which
# holds the program, the copy beside it, the inputs and the outputs. Then
# the runner started from a terminal: straight from it and from a batch
# file of the command prompt, its text and its exit codes reach it.
#
#   headless_wine.sh WIN_EXE LINUX_EXE DLL WORK WINE
#
# WIN_EXE and LINUX_EXE are the fixture programs of the two builds, DLL is
# SDL3.dll; WORK holds the Wine prefix (made once, kept) and the runs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine_common.sh
. "$here/wine_common.sh"

wine_check_args "$@"
linux_build=$(dirname "$linux_exe")
win_build=$(dirname "$win_exe")
# The two builds must have made the same copy, which each one's constants
# recognise.
copy="$win_build/tools/input_cart/copy"
if ! diff -r "$copy" "$linux_build/tools/input_cart/copy" > /dev/null; then
  echo "The synthetic copies of $win_build and $linux_build differ: build both anew" >&2
  exit 1
fi
wine_boot "$wine" "$work"
# No display, as a headless run has none: Wine's own windows (its desktop,
# the program's hidden one for a logoff or a shutdown) need none either.
if ! grep -q '^"Graphics"="null"' "$WINEPREFIX/user.reg"; then
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null
fi

# The table: a name, then the words of the command line after "--headless"
# and "--roms COPY" (none with "-" alone), then after "|" the variables.
# @O is the run's output folder, @C the copy, @I the inputs; "@O/" ends
# with the system's separator. Each run starts in its output folder: the
# sprite list and capture are named there, as their names end at a blank.
date=2024-02-29-23-59-58-4
cheats="0,lives,0,9;2,lives,0,7;2,bombs,0,150;2,weapon,0,5;3,soldier,0,1;3,form,0,2;4,vehicle,0,1;9,nothing,0,0"
runs=(
  "pictures --frames 40 --script @I/input.txt --screenshots 5,12,25,39 --output @O --dump 12,30
     --fingerprints @O/fingerprints.txt --date $date
   | QM_REGISTERS=1 QM_DUMP_V=3,20 QM_DUMP_DIR=@O QM_DUMP_VRAM=1 QM_DUMP_SPRITES=20,sprites.txt
     QM_CAPTURE_SPRITES=20,0,380,capture.bmp QM_SAVE_STATE=25,@O/state.bin"
  "sound --frames 60 --script @I/input.txt --wav @O/sound.wav --trace @O/commands.txt --date $date
   | QM_TRACE_Z80=@O/z80.txt,0,2000"
  "traces --frames 4 --trace-io @O/io.txt 0 100000 --date $date
   | QM_TRACE_READS=@O/reads.txt QM_TRACE_INSTR=@O/instr.txt,0,40000 QM_TRACE_REGS=1"
  "ym --frames 30 --script @I/input.txt --date $date | QM_TRACE_Z80=@O/ym.txt,0,1e6 QM_TRACE_YM="
  "counts --frames 10 --date $date | QM_COUNT_PC=480 QM_COUNT_FILE=@O/count.txt QM_WATCH_PC=480,8 QM_WATCH_W=100005"
  "recording --frames 30 --inputs @I/recording.txt --screenshots 5,15,25 --output @O --date $date |"
  "cheats --frames 8 --blood --dump 5,7 --output @O --script @I/start.txt --date $date
   | QM_CHEAT=$cheats;1,devmenu,0,0;5,poke,0,4660 QM_DIPS=8001 QM_DEVMODE= QM_SPAWN_POKES=@O/pokes.txt"
  "extras --frames 150 --script @I/progress.txt --date $date
   | QM_PROGRESS=@O/progress.ini QM_RECORDS=@O/records.ini QM_RECORDS_MIN_FRAMES=10 QM_BOSSBAR=1"
  "bossrush --frames 60 --date $date | QM_BOSSRUSH=1"
  "selftests --frames 60 --test-state 30 --test-sounds --date $date |"
  "catalog --frames 10 --sound-catalog @O/catalog.tsv --output @O --date $date |"
  "romdump --frames 1 | QM_DUMP_ROMS=@O"
  "rominfo --frames 1 | QM_ROMS_INFO=1 QM_COMPARE_ROMS=@C"
  "unwritable --frames 2 --screenshots 1 --output @O/missing --fingerprints @O/missing/f.txt |"
  "badline --frames 0 |"
)
# Runs whose command line has no --roms: the copy is the "game" folder
# beside the program, or it is missing.
bare_runs=(
  "beside --headless --frames 5 --screenshots 4 --output @O |"
  "nocopy --headless --frames 3 --roms @I/nonexistent |"
)

# put TEMPLATE OUT COPY INPUTS SEPARATOR: the template's placeholders
# filled in.
put() {
  local t=$1 sep=$5
  t=${t//@O\//$2$sep}
  t=${t//@O/$2}
  t=${t//@C\//$3$sep}
  t=${t//@C/$3}
  t=${t//@I\//$4$sep}
  t=${t//@I/$4}
  printf '%s' "$t"
}

# inputs DIR: the script and recording files the table reads.
inputs() {
  mkdir -p "$1"
  printf '# A from 10 to 20, right from 15 to 30\n10 20 a\n15 30 right\n' > "$1/input.txt"
  printf 'E 0 ff ff ff 1f 80\nE 10 ef ff ff 1f 80\nE 20 f7 ff ff 1f 80\n' > "$1/recording.txt"
  printf '0 1 start1\n' > "$1/start.txt"
  printf '5 5 start1\n20 20 b\n40 49 c\n70 70 b\n80 80 b\n90 90 b\n100 100 b\n110 110 b\n' > "$1/progress.txt"
}

# run_one SYSTEM ROW INSTALL: the row run by one system's program in the
# install folder, into INSTALL/runs/NAME: its outputs in out/, its exit
# code, standard output and error, and the places it was given
# (compare_runs.py reads them).
run_one() {
  local system=$1 row=$2 install=$3
  local name=${row%% *} rest=${row#* }
  local args_t=${rest%%|*} env_t=${rest#*|}
  local run="$install/runs/$name"
  rm -rf "$run"
  mkdir -p "$run/out"
  local o=$run/out c=$install/game i=$install/inputs sep=/ exe
  if [[ $system == windows ]]; then
    o=$(win_path "$run/out") c=$(win_path "$install/game") i=$(win_path "$install/inputs") sep=\\
    exe=("$wine" "$install/$(basename "$win_exe")")
  else
    exe=("$install/$(basename "$linux_exe")")
  fi
  printf '%s\n' "$o" "$c" "$i" "$sep" > "$run/places"
  local args=() env=() w
  [[ $bare != 1 ]] && args=(--headless --roms "$c")
  for w in $args_t; do args+=("$(put "$w" "$o" "$c" "$i" "$sep")"); done
  for w in $env_t; do env+=("$(put "$w" "$o" "$c" "$i" "$sep")"); done
  (cd "$run/out" && env "${env[@]}" timeout 120 "${exe[@]}" "${args[@]}" > "$run/stdout" 2> "$run/stderr")
  echo $? > "$run/code"
  wine_crashed "$run/stderr" && fail "$name: the program crashed under Wine (exit code $(cat "$run/code")): $(cat "$run/stderr")"
}

# The two installs of one place, the rows run and compared.
place() {
  local label=$1 lin=$2 win=$3
  rm -rf "$lin" "$win"
  install_program "$win" "$win_exe" "$dll"
  mkdir -p "$lin"
  cp "$linux_exe" "$lin/"
  for d in "$lin" "$win"; do
    cp -rl "$copy" "$d/game"
    inputs "$d/inputs"
  done
  local row names=() start=$SECONDS
  bare=0
  for row in "${runs[@]}" - "${bare_runs[@]}"; do
    [[ $row == - ]] && { bare=1; continue; }
    row=$(echo "$row" | tr -s ' \n' ' ' | sed 's/^ //')
    run_one linux "$row" "$lin"
    run_one windows "$row" "$win"
    names+=("${row%% *}")
  done
  python3 "$here/compare_runs.py" "$label" "$lin/runs" "$win/runs" "${names[@]}"
  failures=$((failures + $?))
  echo "     ${#names[@]} rows in $((SECONDS - start)) s"
}

# Exact text of the runs whose outcome is known, as a check of the checks.
expect_text() {
  local file=$1 want=$2 what=$3
  [[ $(tr -d '\r' < "$file") == "$want" ]] || fail "$what: got '$(tr -d '\r' < "$file")'"
}

c="$WINEPREFIX/drive_c"
place ascii "$work/linux/ascii/Korvan4" "$c/kp/Korvan4"
place unicode "$work/linux/Usuário/Mis juegos/Korvan 4 €" "$c/users/Usuário/Mis juegos/Korvan 4 €"
u="$c/users/Usuário/Mis juegos/Korvan 4 €"
# The runs whose outcome is known, as a check of the checks.
r="$u/runs"
expect_text "$r/nocopy/stderr" "No Korvan 4 files found in $(win_path "$u/inputs")\\nonexistent
Pass your copy of the game (a folder or a zip) with --roms." "the missing copy's message"
[[ $(cat "$r/nocopy/code") == 1 ]] || fail "a missing copy ends with $(cat "$r/nocopy/code"), not 1"
[[ $(cat "$r/badline/code") == 2 ]] || fail "a bad command line ends with $(cat "$r/badline/code"), not 2"
[[ $(cat "$r/unwritable/code") == 1 ]] || fail "an output that cannot be written ends with $(cat "$r/unwritable/code"), not 1"
[[ -f $r/beside/out/port_000004.bmp ]] || fail "the copy beside the program in $u was not found"
[[ $(find "$r/catalog/out" -name 'snd_*.wav' | wc -l) == 256 ]] || fail "the catalogue's WAV files are not all there"

# From a terminal (a pseudo-terminal of script(1)): the program straight
# from it, and from a batch file of the command prompt, which waits for a
# desktop program and sets ERRORLEVEL from it. What the terminal shows is
# compared, the run's speed aside.
speed() { sed 's/^frames: \([0-9]*\) in [0-9.]* s ([0-9]* frames\/s)/frames: \1 in T s (R frames\/s)/'; }
terminal_text() { python3 "$here/screen_text.py" "$1" | speed; }
# in_terminal COMMAND...: its exit code; what it showed in $t/typescript.
in_terminal() {
  timeout 60 script -qec "$(printf '%q ' "$@")" "$t/typescript" > /dev/null
}
t="$work/terminal"
mkdir -p "$t"
exe_u="$u/$(basename "$win_exe")"
game_w=$(win_path "$u/game")
# What the Linux program prints for the same run.
"$work/linux/Usuário/Mis juegos/Korvan 4 €/$(basename "$linux_exe")" --headless --frames 5 --roms "$copy" > "$t/linux"
ran=$(speed < "$t/linux")
missing="No Korvan 4 files found in $game_w\\none
Pass your copy of the game (a folder or a zip) with --roms."
terminal_ok=$failures
in_terminal "$wine" "$exe_u" --headless --frames 5 --roms "$game_w"
code=$?
[[ $code == 0 ]] || fail "from a terminal the exit code of a run is $code, not 0"
[[ $(terminal_text "$t/typescript") == "$ran" ]] || fail "from a terminal a run shows: $(terminal_text "$t/typescript")"
in_terminal "$wine" "$exe_u" --headless --frames 5 --roms "$game_w\\none"
code=$?
[[ $code == 1 ]] || fail "from a terminal the exit code of a missing copy is $code, not 1"
[[ $(terminal_text "$t/typescript") == "$missing" ]] ||
  fail "from a terminal a missing copy shows: $(terminal_text "$t/typescript")"
# The batch file names the program and the copy by its own folder (%~dp0),
# as one shipped beside the program would.
exe_b="%~dp0$(basename "$win_exe")"
printf '@echo off\r\n"%s" --headless --frames 5 --roms "%%~dp0game"\r\necho exit code %%ERRORLEVEL%%\r\n"%s" --headless --frames 5 --roms "%%~dp0game\\none"\r\necho exit code %%ERRORLEVEL%%\r\n' \
  "$exe_b" "$exe_b" > "$u/run.bat"
in_terminal "$wine" cmd /c "$(win_path "$u/run.bat")"
want="$ran
exit code 0
$missing
exit code 1"
[[ $(terminal_text "$t/typescript") == "$want" ]] ||
  fail "the batch file in the console shows:
$(terminal_text "$t/typescript")
instead of
$want"
# Into a pipe the text is the bytes a file gets.
"$wine" "$exe_u" --headless --frames 5 --roms "$game_w\\none" 2>&1 | cat > "$t/piped"
[[ $(tr -d '\r' < "$t/piped") == "$missing" && $(grep -c $'\r$' "$t/piped") == 2 ]] ||
  fail "into a pipe a missing copy gives: $(cat -A "$t/piped")"
[[ $failures == "$terminal_ok" ]] && echo "ok   from a terminal, from a batch file and into a pipe: the text, exit codes 0 and 1"

"$WINESERVER" -w
if [[ $failures != 0 ]]; then
  echo "$failures failures; the runs are in $work" >&2
  exit 1
fi
# The outputs are big (the catalogue's WAV files): kept only for a failure.
rm -rf "$work/linux" "$c/kp" "$u/runs"
echo "All runs the same under Wine as on Linux."
