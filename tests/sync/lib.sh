# SPDX-License-Identifier: MIT
# Shared helpers of the sync tests: a scratch folder with its own configuration, state and home
# folders, a Secret Service of its own (gnome-keyring-daemon on the private session bus that
# private-session-bus gave the test), and real Radicale servers on 127.0.0.1 at free ports, each
# with an htpasswd user and its storage in the scratch folder. Everything the test started is
# stopped by its id, and the folder removed, however the test exits.
#
# shellcheck shell=bash
set -uo pipefail

SYNC_EXE=""
SYNC_WORK=""
SYNC_PIDS=()
SYNC_PYTHON=/usr/bin/python3
SYNC_USER=alicia
SYNC_PASSWORD='contraseña secreta'
SYNC_HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

sync_cleanup() {
  local rc=$? pid
  trap - EXIT
  for pid in "${SYNC_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${SYNC_PIDS[@]}"; do
    wait "$pid" 2>/dev/null
  done
  if [[ $rc -ne 0 && -n $SYNC_WORK ]]; then
    for log in "$SYNC_WORK"/*.log; do
      [[ -s $log ]] && { echo "--- $log ---" >&2; tail -n 30 "$log" >&2; }
    done
  fi
  [[ -n $SYNC_WORK && -d $SYNC_WORK ]] && cd / && rm -rf -- "$SYNC_WORK"
  exit "$rc"
}

# sync_init EXE: the scratch folder and the secret store. Must run on a private session bus (tests/support/private-session-bus).
sync_init() {
  SYNC_EXE=$(realpath "$1")
  [[ -x $SYNC_EXE ]] || fail "no executable at $SYNC_EXE"
  command -v radicale >/dev/null || fail "radicale is not installed (scripts/setup.sh test)"
  [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || fail "run on a private session bus (tests/support/private-session-bus)"
  SYNC_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mi-tarvel-sync.XXXXXX")
  trap sync_cleanup EXIT
  # A test stopped by a signal still stops what it started.
  trap 'exit 143' TERM INT HUP
  export HOME=$SYNC_WORK/home XDG_CONFIG_HOME=$SYNC_WORK/config XDG_STATE_HOME=$SYNC_WORK/state
  export XDG_DATA_HOME=$SYNC_WORK/data XDG_RUNTIME_DIR=$SYNC_WORK/run
  export MI_TARVEL_SYNC_TIMEOUT=${MI_TARVEL_SYNC_TIMEOUT:-5}
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
  cd "$SYNC_WORK" || exit 1
}

sync_start_keyring() {
  gnome-keyring-daemon --foreground --unlock --components=secrets <<<"llavero" \
    >"$SYNC_WORK/keyring.log" 2>&1 &
  SYNC_PIDS+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true" && return 0
    sleep 0.1
  done
  fail "the test's secret store did not come up"
}

sync_free_port() {
  "$SYNC_PYTHON" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

sync_wait_port() {
  local port=$1 i
  for ((i = 0; i < 150; i++)); do
    "$SYNC_PYTHON" -c "import socket,sys; s=socket.socket(); s.settimeout(0.2); sys.exit(s.connect_ex(('127.0.0.1',$port)))" && return 0
    sleep 0.1
  done
  fail "nothing answers on port $port"
}

# sync_start_radicale NAME [extra radicale options]: a server with user alicia and her calendar
# "diario"; sets RADICALE_PORT, RADICALE_PID, RADICALE_STORE and CALENDAR_URL.
sync_start_radicale() {
  local name=$1
  shift
  RADICALE_STORE=$SYNC_WORK/$name
  if [[ ! -d $RADICALE_STORE ]]; then
    mkdir -p "$RADICALE_STORE/collection-root/$SYNC_USER/diario"
    printf '{"C:supported-calendar-component-set": "VEVENT", "D:displayname": "Diario", "tag": "VCALENDAR"}' \
      >"$RADICALE_STORE/collection-root/$SYNC_USER/diario/.Radicale.props"
    htpasswd -c -b -m "$RADICALE_STORE.htpasswd" "$SYNC_USER" "$SYNC_PASSWORD" 2>/dev/null ||
      fail "htpasswd failed"
  fi
  RADICALE_PORT=${RADICALE_PORT_AGAIN:-$(sync_free_port)}
  radicale --config "" --server-hosts "127.0.0.1:$RADICALE_PORT" \
    --storage-filesystem-folder "$RADICALE_STORE" \
    --auth-type htpasswd --auth-htpasswd-filename "$RADICALE_STORE.htpasswd" \
    --auth-htpasswd-encryption md5 --logging-level warning "$@" \
    >>"$SYNC_WORK/$name.log" 2>&1 &
  RADICALE_PID=$!
  SYNC_PIDS+=("$RADICALE_PID")
  sync_wait_port "$RADICALE_PORT"
  CALENDAR_URL="http://127.0.0.1:$RADICALE_PORT/$SYNC_USER/diario/"
}

sync_stop_pid() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# sync_diary DIR: a diary folder of its own.
sync_diary() {
  mkdir -p "$SYNC_WORK/$1"
}

# sync_setup DIR URL: --sync-setup with the password (and any further answers) on stdin.
sync_setup() {
  local dir=$1 url=$2
  shift 2
  printf '%s\n' "$SYNC_PASSWORD" "$@" | "$SYNC_EXE" -C "$SYNC_WORK/$dir" --sync-setup "$url" "$SYNC_USER"
}

# sync_run DIR: --sync of that diary; its output in $SYNC_WORK/last.out and last.err.
sync_run() {
  "$SYNC_EXE" -C "$SYNC_WORK/$1" --sync >"$SYNC_WORK/last.out" 2>"$SYNC_WORK/last.err"
}

# The diary's lines, one per line, without CR.
diary_lines() {
  [[ -f $SYNC_WORK/$1/Calendario.ddt ]] && tr -d '\r' <"$SYNC_WORK/$1/Calendario.ddt"
  return 0
}

# write_diary DIR LINE...: the appointments file with these lines, CR LF.
write_diary() {
  local dir=$1
  shift
  : >"$SYNC_WORK/$dir/Calendario.ddt"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$SYNC_WORK/$dir/Calendario.ddt"; done
}

# The number of event resources the server holds.
server_count() {
  find "$RADICALE_STORE/collection-root/$SYNC_USER/diario" -maxdepth 1 -name '*.ics' | wc -l
}

# server_put NAME ICS-TEXT: another client's event, straight to the server.
server_put() {
  curl -s -o /dev/null -w '%{http_code}' -u "$SYNC_USER:$SYNC_PASSWORD" -X PUT \
    -H 'Content-Type: text/calendar' --data-binary "$2" "$CALENDAR_URL$1"
}

server_delete() {
  curl -s -o /dev/null -w '%{http_code}' -u "$SYNC_USER:$SYNC_PASSWORD" -X DELETE "$CALENDAR_URL$1"
}

# The summaries the server holds, sorted, one per line.
server_summaries() {
  cat "$RADICALE_STORE/collection-root/$SYNC_USER/diario/"*.ics 2>/dev/null | tr -d '\r' |
    sed -n 's/^SUMMARY://p' | sort
}

expect_lines() {
  local dir=$1 expected
  shift
  expected=$(printf '%s\n' "$@")
  [[ $# -eq 0 ]] && expected=""
  local got
  got=$(diary_lines "$dir")
  [[ $got == "$expected" ]] || fail "diary $dir holds:
$got
expected:
$expected"
}

# sync_start_xandikos: a real Xandikos (no log-in of its own) on 127.0.0.1 with its default
# calendar, behind the tests' proxy, which asks for alicia's password (HTTP Basic); sets
# XANDIKOS_PORT, SERVER_URL and CALENDAR_URL (both through the proxy), PROXY_CONTROL.
sync_start_xandikos() {
  command -v xandikos >/dev/null || fail "xandikos is not installed (scripts/setup.sh test)"
  XANDIKOS_PORT=$(sync_free_port)
  xandikos -d "$SYNC_WORK/xandikos" --defaults -l 127.0.0.1 -p "$XANDIKOS_PORT" \
    >>"$SYNC_WORK/xandikos.log" 2>&1 &
  SYNC_PIDS+=($!)
  sync_wait_port "$XANDIKOS_PORT"
  PROXY_BASIC_AUTH="$SYNC_USER:$SYNC_PASSWORD" UPSTREAM_PORT=$XANDIKOS_PORT sync_start_proxy
  SERVER_URL=${PROXY_URL%/$SYNC_USER/diario/}/
  CALENDAR_URL=${SERVER_URL}user/calendars/calendar/
}

# The events a server holds, asked of it over WebDAV: their names, one per line.
dav_events() {
  curl -s -u "$SYNC_USER:$SYNC_PASSWORD" -X PROPFIND -H 'Depth: 1' "$CALENDAR_URL" |
    grep -o '<[^>]*href>[^<]*\.ics</[^>]*href>' | sed 's/<[^>]*>//g; s|.*/||'
}

# The summaries a server holds, asked of it, sorted.
dav_summaries() {
  local name
  for name in $(dav_events); do
    curl -s -u "$SYNC_USER:$SYNC_PASSWORD" "$CALENDAR_URL$name" | tr -d '\r' | sed -n 's/^SUMMARY://p'
  done | sort
}

# sync_start_proxy: the tests' proxy in front of the server; sets PROXY_URL (the calendar through
# it) and PROXY_CONTROL (the file that says how it behaves).
sync_start_proxy() {
  local port
  port=$(sync_free_port)
  PROXY_CONTROL=$SYNC_WORK/proxy.control
  echo pass >"$PROXY_CONTROL"
  "$SYNC_PYTHON" "$SYNC_HERE/proxy.py" "$port" "${UPSTREAM_PORT:-$RADICALE_PORT}" "$PROXY_CONTROL" \
    >>"$SYNC_WORK/proxy.log" 2>&1 &
  SYNC_PIDS+=($!)
  sync_wait_port "$port"
  PROXY_URL="http://127.0.0.1:$port/$SYNC_USER/diario/"
}

# phone_event UID SUMMARY PROPERTY...: another client's event, with these property lines
# (DTSTART, DTEND, RRULE, ...), as a phone writes it.
phone_event() {
  local uid=$1 summary=$2 property
  shift 2
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//phone//EN\r\nBEGIN:VEVENT\r\n'
  printf 'UID:%s\r\nDTSTAMP:20240101T000000Z\r\n' "$uid"
  for property in "$@"; do printf '%s\r\n' "$property"; done
  printf 'SUMMARY:%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' "$summary"
}

# append_diary DIR LINE...: lines added to the appointments file, as another program adds them.
append_diary() {
  local dir=$1 line
  shift
  for line in "$@"; do printf '%s\r\n' "$line" >>"$SYNC_WORK/$dir/Calendario.ddt"; done
}
