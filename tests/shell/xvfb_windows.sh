#!/usr/bin/env bash
# The grid window, the SQL window and the folder dialog opened by scripts run from ormivex on an X server
# (Xvfb), over a real database file, driven with xdotool: each script stores what its window returned in
# a global variable, which the test reads from the variables file after the program closes.
# Usage: xvfb_windows.sh PATH/TO/ormivex
set -euo pipefail
exe="$1"
source "$(dirname "$0")/xvfb_lib.sh"

prog="$work/prog"
mkdir -p "$prog/Scripts" "$work/run" "$work/lock"
chmod 700 "$work/run"
cp "$exe" "$prog/ormivex"
isql="$(command -v isql-fb || command -v isql)"
printf "SET SQL DIALECT 3;\nCREATE DATABASE '%s' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1251;\n" "$prog/ORMIVEX.FDB" \
  > "$work/create.sql"
FIREBIRD_LOCK="$work/lock/" "$isql" -q -i "$work/create.sql" || fail "no database"

cat > "$prog/Scripts/grid.pas" <<'EOF'
#language PascalScript
BEGIN
  Grid_Create(1);
  Grid_Cols_Count_Set(1, 3);
  Grid_Rows_Count_Set(1, 3);
  Grid_Cell_Set(1, 1, 1, 'old');
  if Grid_Edit(1, 'Grid X', 'Heading', false) then
    Grid_Result := Grid_Cell_Get(1, 1, 1)
  else
    Grid_Result := 'cancelled';
END.
EOF
cat > "$prog/Scripts/sql.pas" <<'EOF'
#language PascalScript
BEGIN
  if fbDB_SQL_Open('select 1 from rdb$database') then Sql_Result := 'shown while disconnected'
  else begin
    fbDB_Connect(true);
    fbDB_SQL_Exec('create table T (ID integer, NAME varchar(200))');
    fbDB_SQL_Exec('insert into T values (1, ''hello'')');
    if fbDB_SQL_Open('select NAME from T') then Sql_Result := 'closed with OK'
    else Sql_Result := 'closed otherwise';
  end;
END.
EOF
cat > "$prog/Scripts/folder.pas" <<EOF
#language PascalScript
BEGIN
  Dir_Result := Dir_Select('$prog/Scripts', 'Folder X', 'Pick one');
END.
EOF
printf 'Grid_Result=VAR|String|none\r\nSql_Result=VAR|String|none\r\nDir_Result=VAR|String|none\r\n' \
  > "$prog/qxFS_LVG.txt"

display=""
for n in $(seq 121 160); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
wait_for 10 xdpyinfo || fail "Xvfb did not start"

# Starts the program on a script, runs it with F9, waits for the window called $2 and sends it keys.
run_script() {
  local script="$1" title="$2"; shift 2
  printf '[Script]\r\nfn_Edit_Last=%s\r\n' "$prog/Scripts/$script" > "$prog/Ormivex.ini"
  "$prog/ormivex" 2>>"$work/err" &
  app_pid=$!
  wait_for 20 grep -q '^Date_Open=' "$prog/Ormivex.ini" || fail "no start-up step: $(cat "$work/err")"
  local main
  main="$(xdotool search --onlyvisible --name '^Ormivex$' | head -1)"
  [ -n "$main" ] || fail "no main window"
  xdotool windowfocus --sync "$main"
  sleep 0.5
  xdotool key F9
  local win=""
  for _ in $(seq 1 100); do
    win="$(xdotool search --onlyvisible --name "^$title\$" | head -1 || true)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "$script: no window '$title'"
  xdotool windowfocus --sync "$win"
  sleep 0.5
  for k in "$@"; do xdotool key "$k"; sleep 0.3; done
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$title\$'" || fail "$script: '$title' did not close"
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool key ctrl+q
  wait_for 10 bash -c "! kill -0 $app_pid" || fail "Ctrl+Q did not close the program"
  wait "$app_pid" || true
  app_pid=""
}

# The grid: the first data cell is current; q opens the in-place editor, Alt+Enter closes with OK.
run_script grid.pas 'Grid X' q alt+Return
grep -qP '(^|\x{FEFF})Grid_Result=VAR\s*\|String\s*\|q\r?$' "$prog/qxFS_LVG.txt" || fail "grid: $(cat "$prog/qxFS_LVG.txt")"

# The SQL window: F9 runs the statement, Alt+Enter closes with "Закрыть форму".
run_script sql.pas 'SQL-запросы' F9 alt+Return
grep -qP '(^|\x{FEFF})Sql_Result=VAR\s*\|String\s*\|closed with OK\r?$' "$prog/qxFS_LVG.txt" \
  || fail "sql: $(cat "$prog/qxFS_LVG.txt") $(cat "$work/err")"

# The folder dialog: Enter takes the start folder.
run_script folder.pas 'Folder X' Return
grep -qP "(^|\\x{FEFF})Dir_Result=VAR\\s*\\|String\\s*\\|$prog/Scripts/\\r?\$" "$prog/qxFS_LVG.txt" \
  || fail "folder: $(cat "$prog/qxFS_LVG.txt")"
echo "ok"
