#!/usr/bin/env bash
# The real program in a virtual X server, driven as an operator drives it:
# both prefixes typed, the check box set, "Prenos" pressed, the message box
# closed with Enter and "Konec" clicked. Afterwards the program must have
# exited with status 0 and its database must hold exactly the expected rows.
#
#   tests/support/on-xvfb.sh tests/e2e/run.sh CASE PROGRAM SANDBOX_DIR ARTEFACT_DIR
#
# CASE is one of
#   numbers-kept  LL01 copied into LL03 keeping the numbers, by keyboard alone
#   append        LL01 appended onto LL02, "Prenos" clicked with the mouse
#   renamed       the program copied as Drugi.Program: its box is titled "Drugi"
#
# Each case gets a database of its own cloned from the sandbox's template,
# its own data sources and, through on-xvfb.sh, its own X display.
# Screenshots go to ARTEFACT_DIR.
set -euo pipefail

[[ $# -eq 4 ]] || {
    echo "usage: $0 numbers-kept|append|renamed PROGRAM SANDBOX_DIR ARTEFACT_DIR" >&2
    exit 2
}
case=$1
program=$2
sandbox=$3
artefacts=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

case $case in
numbers-kept) source_prefix=LL01 target_prefix=LL03 append=0 title=Vorlanik ;;
append) source_prefix=LL01 target_prefix=LL02 append=1 title=Vorlanik ;;
renamed) source_prefix=XX99 target_prefix=XX98 append=0 title=Drugi ;;
*)
    echo "$0: unknown case $case" >&2
    exit 2
    ;;
esac
expected=$here/expected/$case.txt
[[ $case == renamed ]] && expected=$here/expected/unchanged.txt

[[ -f $sandbox/sandbox.env ]] || {
    echo "e2e $case: no sandbox at $sandbox" >&2
    exit 1
}
# shellcheck source=/dev/null
source "$sandbox/sandbox.env"
psql=("$VORLANIK_PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$PGHOST" -p "$PGPORT" -U postgres)

mkdir -p "$artefacts"
work=$(mktemp -d /tmp/vorlanik-e2e.XXXXXX)
db=vorlanik_e2e_$$
program_pid=

cleanup() {
    if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
    "${psql[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e $case: $*" >&2
    if [[ -s $work/program.log ]]; then
        echo "--- program output" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

# within SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
within() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}

program_alive() { kill -0 "$program_pid" 2>/dev/null; }
program_gone() { ! program_alive; }

# The visible top-level windows named exactly $1.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }

# A visible window named $1 other than $2, printed once it shows up; fails
# when the program ends first or after 30 seconds.
await_window() {
    local end=$((SECONDS + 30)) w
    while ((SECONDS < end)); do
        program_alive || fail "the program ended while waiting for a window \"$1\""
        w=$(windows_named "$1" | grep -vx "${2:-none}" | head -n 1 || true)
        if [[ -n $w ]]; then
            echo "$w"
            return
        fi
        sleep 0.1
    done
    fail "no window \"$1\" within 30 seconds"
}

window_shown() { windows_named "$1" | grep -qx "$2"; }
window_closed() { ! window_shown "$1" "$2"; }

focus() { timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"; }

# Clicks at a point of the main window's client area.
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

screenshot() { import -window root "$artefacts/$case-$1.png"; }

# --- the database and its data source ---------------------------------------

"${psql[@]}" -d postgres -c "CREATE DATABASE $db TEMPLATE vorlanik_template"
"${psql[@]}" -d "$db" -f "$here/fixture.sql"

cat >"$work/odbcinst.ini" <<EOF
[PostgreSQL Unicode]
Driver = $VORLANIK_PSQLODBC

[SQL Server]
Driver = $VORLANIK_PSQLODBC
EOF
cat >"$work/odbc.ini" <<EOF
[msBrelvok]
Driver = PostgreSQL Unicode
Servername = $PGHOST
Port = $PGPORT
Database = $db
Username = postgres
Password =
SSLmode = disable
EOF

# --- the X server and the program -------------------------------------------

[[ -n ${DISPLAY:-} ]] || fail "no X display: run it through tests/support/on-xvfb.sh"

binary=$program
if [[ $case == renamed ]]; then
    mkdir "$work/bin"
    binary=$work/bin/Drugi.Program
    cp "$program" "$binary"
fi

# Leaks reported at exit by a sanitizer build come from the X and font
# libraries the real program loads; the unit tests check the program's own.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    ODBCSYSINI=$work ODBCINI=$work/odbc.ini \
    "$binary" >"$work/program.log" 2>&1 </dev/null &
program_pid=$!

main=$(await_window Vorlanik)

# --- the operator's run ------------------------------------------------------

# The focus starts in the source prefix; Tab goes on to the target prefix,
# the check box, "Prenos" and "Konec".
focus "$main"
xdotool type --delay 30 "$source_prefix"
xdotool key Tab
xdotool type --delay 30 "$target_prefix"
xdotool key Tab
if ((append)); then xdotool key space; fi
sleep 0.3
screenshot 1-typed

if [[ $case == append ]]; then
    click 117 172 # "Prenos"
else
    xdotool key Tab Return
fi

box=$(await_window "$title" "$main")
box_title=$(xdotool getwindowname "$box")
[[ $box_title == "$title" ]] || fail "the message box is titled \"$box_title\", not \"$title\""
main_title=$(xdotool getwindowname "$main")
[[ $main_title == Vorlanik ]] || fail "the main window is titled \"$main_title\""
if [[ $case != renamed ]]; then
    # The completion message stands in the middle of the 640 x 400 screen.
    eval "$(xdotool getwindowgeometry --shell "$box")"
    dx=$((X + WIDTH / 2 - 320)) dy=$((Y + HEIGHT / 2 - 200))
    ((${dx#-} + ${dy#-} <= 8)) || fail "the message box is not centred on the screen (off by $dx, $dy)"
fi
sleep 0.3
screenshot 2-box

focus "$box"
xdotool key Return
within 10 window_closed "$title" "$box" || fail "Enter did not close the message box"
sleep 0.3
screenshot 3-done

click 229 172 # "Konec"
within 30 program_gone || fail "the program did not end within 30 seconds of \"Konec\""
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "the program exited with status $status"

# --- what the run left in the database --------------------------------------

"${psql[@]}" -d "$db" -A -t -F '|' -f "$here/dump.sql" >"$work/rows.txt"
diff -u "$expected" "$work/rows.txt" || fail "the database does not hold the expected rows"
echo "e2e $case: passed"
