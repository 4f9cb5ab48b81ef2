#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program is killed (SIGKILL) at random moments of its exit save, again and again. Each
# data file is then its old content or the complete new one, byte for byte, and the next start
# leaves no temporary file behind: once where each file is replaced through a temporary file
# beside it, and once where the folder may not be written and the files are written in place (a
# killed in-place write is put right by the next start).
#   kill_during_exit_save.sh <mi-tarvel> [trials of each case, 15 by default]
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
trials=${2:-15}
[[ $trials =~ ^[1-9][0-9]*$ ]] || fail "the number of trials must be a positive whole number"
start_display
start_wm

# Old contents that the exit save is sure to change (their lines end in LF alone; the program
# writes CR LF), large enough for the save to take a while. Upcoming appointments only, in order.
mkdir fixture
awk 'BEGIN { for (i = 0; i < 150000; i++) {
  y = 2100 + int(i / 336); m = 1 + int(i % 336 / 28); d = 1 + i % 28
  printf "%04d-%02d-%02d;cita %d con algo de texto\n", y, m, d, i } }' >fixture/Calendario.ddt
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "nota %d del diario\n", i }' >fixture/Tarvel.ddt
printf '200\n300\n' >fixture/Tarvel.ini
mkdir expected
for f in Calendario.ddt Tarvel.ddt Tarvel.ini; do sed 's/$/\r/' "fixture/$f" >"expected/$f"; done

# The in-place case runs the program as a user who may write the files but not their folder.
if [[ $(id -u) == 0 ]]; then
  command -v setpriv >/dev/null || fail "setpriv is needed to run the program unprivileged"
  chmod 755 "$E2E_WORK"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  owner=65534:65534
  # That user may not enter the checkout's folder (a clone in /root, mode 0700): it runs a copy.
  install -D -m 755 "$E2E_EXE" "$E2E_WORK/program/mi-tarvel" || fail "cannot copy the program"
  E2E_EXE=$E2E_WORK/program/mi-tarvel
else
  run_as=()
  owner=$(id -u):$(id -g)
fi

# start_diary <dir> <in place: yes|no>: starts the program on the folder, as the case asks.
start_diary() {
  local dir=$1 inplace=$2
  if [[ $inplace == no ]]; then
    start_program "$dir"
    return
  fi
  E2E_PROGRAM_LOG="$E2E_WORK/program.log"
  (cd "$dir" && exec "${run_as[@]}" env -u QT_QPA_PLATFORM -u LANGUAGE HOME="$E2E_WORK/home" \
    LC_ALL="${E2E_LOCALE:-C.UTF-8}" XDG_RUNTIME_DIR="$E2E_WORK/runtime-user" \
    XDG_STATE_HOME="$E2E_WORK/state-user" "$E2E_EXE") >>"$E2E_PROGRAM_LOG" 2>&1 &
  E2E_PROGRAM_PID=$!
}
if [[ ${#run_as[@]} -gt 0 ]]; then
  install -d -m 700 -o 65534 -g 65534 "$E2E_WORK/home" "$E2E_WORK/runtime-user" "$E2E_WORK/state-user"
else
  install -d -m 700 "$E2E_WORK/home" "$E2E_WORK/runtime-user" "$E2E_WORK/state-user"
fi

# which_content <dir> <file>: "old" or "new" when the file is one of them, else what it is.
which_content() {
  if cmp -s "$1/$2" "fixture/$2"; then
    echo old
  elif cmp -s "$1/$2" "expected/$2"; then
    echo new
  else
    echo "neither ($(stat -c %s "$1/$2" 2>/dev/null || echo no) bytes)"
  fi
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

run_case() { # <name> <in place: yes|no>
  local name=$1 inplace=$2 dir t main save_ms delay f state listing cut=0
  local -A seen=()
  for ((t = 0; t <= trials; t++)); do
    dir=$name-$t
    mkdir "$dir"
    cp fixture/* "$dir/"
    if [[ $inplace == yes ]]; then
      chown "$owner" "$dir"/*
      chmod 555 "$dir"
    fi
    start_diary "$dir" "$inplace"
    main=$(wait_window "$E2E_CAPTION_DATE" 60) || exit 1
    local started
    started=$(now_ms)
    kill -TERM "$E2E_PROGRAM_PID"
    if ((t == 0)); then
      # The first run saves to its end: how long a whole exit takes sets the range of the kills.
      wait_exit 60
      expect_exit_code 0
      save_ms=$(($(now_ms) - started))
      for f in Calendario.ddt Tarvel.ddt Tarvel.ini; do
        [[ $(which_content "$dir" "$f") == new ]] || fail "$name: a whole exit did not write $f as expected"
      done
      echo "$name: a whole exit save takes about $save_ms ms"
      continue
    fi
    delay=$((RANDOM % (save_ms + save_ms / 5 + 1)))
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -KILL "$E2E_PROGRAM_PID" 2>/dev/null
    wait "$E2E_PROGRAM_PID" 2>/dev/null
    E2E_PROGRAM_PID=""
    for f in Calendario.ddt Tarvel.ddt Tarvel.ini; do
      state=$(which_content "$dir" "$f")
      [[ $state == old || $state == new ]] && continue
      # In place a write cut off leaves a mixture, which its copy puts right at the next start.
      [[ $inplace == yes ]] ||
        fail "$name, trial $t (killed after $delay ms): $f is $state right after the kill"
      cut=$((cut + 1))
    done

    # The next start mends what the killed run left.
    start_diary "$dir" "$inplace"
    main=$(wait_window "$E2E_CAPTION_DATE" 60) || exit 1
    listing=$(ls -A "$dir" | tr '\n' ' ')
    [[ $listing == "Calendario.ddt Tarvel.ddt Tarvel.ini " ]] ||
      fail "$name, trial $t (killed after $delay ms): after the next start the folder holds: $listing"
    for f in Calendario.ddt Tarvel.ddt Tarvel.ini; do
      state=$(which_content "$dir" "$f")
      [[ $state == old || $state == new ]] ||
        fail "$name, trial $t (killed after $delay ms): $f is $state after the next start"
      seen[$f-$state]=$((${seen[$f-$state]:-0} + 1))
    done
    kill -KILL "$E2E_PROGRAM_PID" 2>/dev/null
    wait "$E2E_PROGRAM_PID" 2>/dev/null
    E2E_PROGRAM_PID=""
    chmod 755 "$dir"
    rm -rf "$dir"
  done
  local summary=""
  for f in Calendario.ddt Tarvel.ddt Tarvel.ini; do
    summary+=" $f: ${seen[$f-old]:-0} old, ${seen[$f-new]:-0} new;"
  done
  echo "ok: $name, $trials kills during the exit save:$summary $cut cut off and restored"
}

run_case "beside the files" no
run_case "in place" yes
leftover=$(find "$E2E_WORK/state-user" "$E2E_WORK/state" -type f 2>/dev/null)
[[ -z $leftover ]] || fail "copies of in-place writes are left: $leftover"
echo "PASS"
