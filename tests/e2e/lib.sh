# SPDX-License-Identifier: MIT
# Shared helpers of the end-to-end tests of mi-tarvel: a private X display with its own window
# manager, the program started in a scratch directory, and its windows as the window manager
# shows them. Every test sources this file, calls e2e_init with the executable's path, and gets
# a fresh scratch directory as its current directory; everything it started is stopped and the
# directory removed when the test exits, however it exits.
#
# Run directly (bash lib.sh), it checks that the tools are there and that a display and a
# window manager come up and go away again, so a machine without them fails with a clear
# message instead of every test failing on its own.
#
# shellcheck shell=bash
# shellcheck disable=SC2317 # the small predicates are called through poll_until

set -uo pipefail

E2E_EXE=""
E2E_WORK=""
E2E_XVFB_PID=""
E2E_WM_PID=""
E2E_PROGRAM_PID=""
E2E_PROGRAM_LOG=""
E2E_EXIT_CODE=""
E2E_WINDOW_CLASS="mi-tarvel"

# shellcheck disable=SC2034 # used by the tests that source this file
# The main window's caption after start-up: the caption date ("22 diciembre 2026").
E2E_CAPTION_DATE='^[0-9]{1,2} [^ ]+ [0-9]{4}$'

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

e2e_require_tools() {
  local tool missing=""
  for tool in Xvfb openbox xdotool xwininfo xprop od cmp; do
    command -v "$tool" >/dev/null 2>&1 || missing+=" $tool"
  done
  [[ -z $missing ]] || fail "missing tools:$missing (packages xvfb, openbox, xdotool, x11-utils)"
}

# Stops, by pid, what this test started, and removes its scratch directory. On a failure the
# program's output is shown first, since it often says why.
e2e_cleanup() {
  local rc=$?
  trap - EXIT
  if [[ $rc -ne 0 && -n $E2E_PROGRAM_LOG && -s $E2E_PROGRAM_LOG ]]; then
    echo "--- program output ---" >&2
    cat "$E2E_PROGRAM_LOG" >&2
  fi
  e2e_stop_pid "$E2E_PROGRAM_PID"
  e2e_stop_pid "$E2E_OTHER_PID"
  e2e_stop_pid "$E2E_WM_PID"
  e2e_stop_pid "$E2E_XVFB_PID"
  [[ -n $E2E_WORK && -d $E2E_WORK ]] && cd / && rm -rf -- "$E2E_WORK"
  exit "$rc"
}

e2e_stop_pid() {
  local pid=$1 i
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    e2e_alive "$pid" || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# True while the process runs; a process that has ended but was not yet waited for is a zombie
# and counts as ended.
e2e_alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z && $state != X ]]
}

# e2e_init <path to mi-tarvel>: checks the tools, makes the scratch directory the current one.
e2e_init() {
  [[ $# -ge 1 && -n $1 ]] || fail "usage: $0 <path to mi-tarvel>"
  [[ -x $1 ]] || fail "not an executable: $1"
  E2E_EXE=$(realpath "$1")
  e2e_require_tools
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-e2e.XXXXXX") || fail "cannot make a scratch directory"
  trap e2e_cleanup EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  mkdir -m 700 "$E2E_WORK/runtime"
  cd "$E2E_WORK" || fail "cannot enter $E2E_WORK"
}

# poll_until <seconds> <command...>: runs the command every 20 ms until it succeeds.
poll_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# start_display: a private Xvfb on a display number it picks itself; sets DISPLAY.
start_display() {
  local number_file="$E2E_WORK/display-number"
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$number_file" >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  e2e_display_ready() {
    e2e_alive "$E2E_XVFB_PID" || fail "Xvfb ended at start: $(cat "$E2E_WORK/xvfb.log")"
    grep -qx '[0-9][0-9]*' "$number_file"
  }
  poll_until 20 e2e_display_ready || fail "Xvfb did not report a display within 20 s"
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  unset WAYLAND_DISPLAY
}

# start_wm: openbox with its stock settings, ready once it manages windows.
start_wm() {
  mkdir -p "$E2E_WORK/wm-config" "$E2E_WORK/wm-cache"
  XDG_CONFIG_HOME="$E2E_WORK/wm-config" XDG_CACHE_HOME="$E2E_WORK/wm-cache" \
    openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_wm_ready() {
    e2e_alive "$E2E_WM_PID" || fail "openbox ended at start: $(cat "$E2E_WORK/openbox.log")"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
  }
  poll_until 20 e2e_wm_ready || fail "openbox did not take over the display within 20 s"
}

# start_program <dir>: starts mi-tarvel with <dir> as its current directory, under a neutral
# locale (E2E_LOCALE, C.UTF-8 unless set) so that nothing depends on the machine's settings;
# records its pid. QT_QPA_PLATFORM is unset, or E2E_PLATFORM when that is set, as a user's own
# choice.
start_program() {
  local dir=$1
  [[ -d $dir ]] || fail "no such directory: $dir"
  E2E_PROGRAM_LOG="$E2E_WORK/program.log"
  (cd "$dir" && exec_program) >>"$E2E_PROGRAM_LOG" 2>&1 &
  E2E_PROGRAM_PID=$!
  E2E_EXIT_CODE=""
}

# exec_program: replaces the shell with mi-tarvel in its test environment: the neutral locale,
# QT_QPA_PLATFORM unset (or E2E_PLATFORM when that is set, as a user's own choice), and runtime
# and state folders of the test's own (the socket of the running diary, the copies that in-place
# writes keep).
exec_program() {
  local platform=(-u QT_QPA_PLATFORM)
  [[ -n ${E2E_PLATFORM:-} ]] && platform=(QT_QPA_PLATFORM="$E2E_PLATFORM")
  exec env -u LANGUAGE "${platform[@]}" LC_ALL="${E2E_LOCALE:-C.UTF-8}" \
    XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_STATE_HOME="$E2E_WORK/state" "$E2E_EXE"
}

# tarvel <folder> <arguments...>: the command line run in <folder>, in the same environment as the
# tests' windows, so a command finds the window a test started on that folder.
tarvel() {
  local dir=$1
  shift
  (cd "$dir" && env -u LANGUAGE LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
    XDG_STATE_HOME="$E2E_WORK/state" "$E2E_EXE" "$@")
}

# day <n>: the date n days from today, as the diary writes it.
day() { date -d "$1 days" +%Y-%m-%d; }

# start_another <dir>: starts one more mi-tarvel in <dir>, beside the one of start_program; sets
# E2E_OTHER_PID. Its output goes to the same log.
E2E_OTHER_PID=""
start_another() {
  local dir=$1
  [[ -d $dir ]] || fail "no such directory: $dir"
  (cd "$dir" && exec_program) >>"$E2E_WORK/program.log" 2>&1 &
  E2E_OTHER_PID=$!
}

# visible_windows: the ids of the program's windows that are on screen, one a line.
visible_windows() {
  xdotool search --onlyvisible --class "^${E2E_WINDOW_CLASS}\$" 2>/dev/null
}

window_name() {
  xdotool getwindowname "$1" 2>/dev/null
}

# find_window <name regex>: prints the first visible window of the program whose title matches.
find_window() {
  local id
  for id in $(visible_windows); do
    if [[ $(window_name "$id") =~ $1 ]]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# wait_window <name regex> [seconds]: waits until a window with a matching title is on screen,
# prints its id. Fails at once when the program ends meanwhile.
wait_window() {
  local regex=$1 seconds=${2:-30} deadline id
  deadline=$((SECONDS + seconds))
  while :; do
    if id=$(find_window "$regex"); then
      echo "$id"
      return 0
    fi
    if [[ -n $E2E_PROGRAM_PID ]] && ! e2e_alive "$E2E_PROGRAM_PID"; then
      fail "the program ended while waiting for a window titled /$regex/"
    fi
    ((SECONDS < deadline)) || fail "no window titled /$regex/ within $seconds s; on screen: $(describe_windows)"
    sleep 0.02
  done
}

# describe_windows: the program's visible windows with their titles, for failure messages.
describe_windows() {
  local id text=""
  for id in $(visible_windows); do
    text+="[$id \"$(window_name "$id")\"] "
  done
  echo "${text:-none}"
}

# other_windows <id>: the program's visible windows other than <id>.
other_windows() {
  visible_windows | grep -vx "$1"
}

# wait_other_window <id> [seconds]: waits for a second window of the program besides <id> (a
# dialog or a message box) and prints its id.
wait_other_window() {
  local main=$1 seconds=${2:-30} deadline id
  deadline=$((SECONDS + seconds))
  while :; do
    id=$(other_windows "$main" | head -n 1)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    e2e_alive "$E2E_PROGRAM_PID" || fail "the program ended while waiting for a dialog"
    ((SECONDS < deadline)) || fail "no dialog came up within $seconds s"
    sleep 0.02
  done
}

# wait_window_gone <id> [seconds]
wait_window_gone() {
  local id=$1 seconds=${2:-30}
  e2e_window_gone() { ! visible_windows | grep -qx "$id"; }
  poll_until "$seconds" e2e_window_gone || fail "window $id still on screen after $seconds s"
}

# client_geometry <id>: "x y width height" of the client area on the screen.
client_geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { if (x == "" || w == "") exit 1; print x, y, w, h }'
}

# frame_window <id>: the window manager's frame around a client: its ancestor that is a child
# of the root window (the client itself when nothing reparented it).
frame_window() {
  local id=$1 parent root
  root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4; exit }')
  while :; do
    parent=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ { print $4; exit }')
    [[ -n $parent ]] || return 1
    if [[ $parent == "$root" ]]; then
      echo "$id"
      return 0
    fi
    id=$parent
  done
}

# window_frame_position <id>: "left top" of the outer frame as the window manager shows it:
# the position that the program keeps as Left and Top.
window_frame_position() {
  local frame
  frame=$(frame_window "$1") || fail "window $1 has no frame"
  client_geometry "$frame" | awk '{ print $1, $2 }'
}

# close_by_wm <id>: closes the window the way its close button does (the window manager's
# Close, which sends WM_DELETE_WINDOW).
# Under load openbox now and then misses a key press that comes right after a window came up,
# so the close is asked again while the window stays on screen; a program that ignores the
# close still fails.
close_by_wm() {
  local id=$1 attempt
  e2e_closed() { ! visible_windows | grep -qx "$id"; }
  for attempt in 1 2 3; do
    timeout 10 xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 ||
      fail "could not ask the window manager to close window $id"
    poll_until 3 e2e_closed && return 0
    echo "note: window $id still on screen 3 s after close request $attempt" >&2
  done
  fail "window $id did not close after three close requests"
}

# press_key <id> <key>: activates the window and presses the key in it.
press_key() {
  timeout 10 xdotool windowactivate --sync "$1" key --clearmodifiers "$2" ||
    fail "could not press $2 in window $1"
}

# wait_exit [seconds]: waits for the program to end; sets E2E_EXIT_CODE.
wait_exit() {
  local seconds=${1:-30}
  e2e_program_ended() { ! e2e_alive "$E2E_PROGRAM_PID"; }
  poll_until "$seconds" e2e_program_ended || fail "the program did not end within $seconds s"
  wait "$E2E_PROGRAM_PID"
  E2E_EXIT_CODE=$?
  E2E_PROGRAM_PID=""
}

# expect_exit_code <code>
expect_exit_code() {
  if ((E2E_EXIT_CODE > 128)); then
    fail "the program was ended by signal $((E2E_EXIT_CODE - 128)) (exit status $E2E_EXIT_CODE)"
  fi
  [[ $E2E_EXIT_CODE == "$1" ]] || fail "exit code $E2E_EXIT_CODE, expected $1"
}

# expect_bytes <file> <bytes, with \r and \n escapes>: the file holds exactly these bytes.
expect_bytes() {
  local file=$1 expected
  [[ -f $file ]] || fail "$file does not exist"
  expected=$(mktemp "$E2E_WORK/expected.XXXXXX")
  printf '%b' "$2" >"$expected"
  if ! cmp -s "$file" "$expected"; then
    fail "$file holds:
$(od -c "$file" | head -n 20)
expected:
$(od -c "$expected" | head -n 20)"
  fi
}

# When run directly: check the harness itself.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  E2E_EXE_ARG=${1:-}
  e2e_require_tools
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-e2e.XXXXXX") || fail "cannot make a scratch directory"
  trap e2e_cleanup EXIT
  cd "$E2E_WORK" || fail "cannot enter $E2E_WORK"
  start_display
  start_wm
  xwininfo -root >/dev/null || fail "display $DISPLAY does not answer"
  echo "display $DISPLAY with openbox is ready${E2E_EXE_ARG:+ for $E2E_EXE_ARG}"
fi
