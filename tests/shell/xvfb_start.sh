#!/usr/bin/env bash
# A real start of ormivex on an X server (Xvfb): the program copied alone into an empty folder starts,
# shows its main window, runs a script by F9 (its message reaches the panel: the script stores the
# panel's line count in a global variable), runs it again by its hot key, stops an endless script with the
# stop key and goes on running scripts, a second start ends with the single-instance message after its
# box is answered with Enter, and Ctrl+Q closes the first cleanly.
# Usage: xvfb_start.sh PATH/TO/ormivex
set -euo pipefail
exe="$1"
source "$(dirname "$0")/xvfb_lib.sh"

prog="$work/prog"
mkdir -p "$prog/Scripts" "$work/run"
chmod 700 "$work/run"
cp "$exe" "$prog/ormivex"
cat > "$prog/Scripts/hello.pas" <<'EOF'
#language PascalScript
BEGIN
  Msg_Add('Hello from the X server');
  Panel_Lines := Msg_Count;
END.
EOF
cat > "$prog/Scripts/loop.pas" <<'EOF'
#language PascalScript
BEGIN
  while True do ;
END.
EOF
printf 'Panel_Lines=VAR|Integer|0\r\n' > "$prog/qxFS_LVG.txt"
printf '[Script]\r\nfn_Edit_Last=%s\r\n[HotKeys]\r\nYes=1\r\n' "$prog/Scripts/hello.pas" > "$prog/Ormivex.ini"
printf '+Ctrl+Shift+H  \t  %s\r\n+Ctrl+Shift+L  \t  %s\r\n' "$prog/Scripts/hello.pas" "$prog/Scripts/loop.pas" \
  > "$prog/qxFS_HotKeys.txt"

display=""
for n in $(seq 91 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
wait_for 10 xdpyinfo || fail "Xvfb did not start"

"$prog/ormivex" 2>"$work/first.err" &
app_pid=$!
wait_for 20 grep -q '^Date_Open=' "$prog/Ormivex.ini" || fail "no start-up step: $(cat "$work/first.err")"
wid="$(xdotool search --onlyvisible --name '^Ormivex$' | head -1)"
[ -n "$wid" ] || fail "no main window"
xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool key F9
wait_for 10 grep -qP 'Panel_Lines=VAR\s*\|Integer\s*\|1' "$prog/qxFS_LVG.txt" \
  || fail "the script did not run into the panel: $(cat "$prog/qxFS_LVG.txt")"
xdotool key ctrl+shift+h
wait_for 10 grep -qP 'Panel_Lines=VAR\s*\|Integer\s*\|2' "$prog/qxFS_LVG.txt" \
  || fail "the hot key did not run the script: $(cat "$prog/qxFS_LVG.txt")"
# An endless script, stopped by the stop key; the next press runs again.
xdotool key ctrl+shift+l
sleep 0.5
xdotool key ctrl+shift+Pause
sleep 0.5
xdotool key ctrl+shift+h
wait_for 10 grep -qP 'Panel_Lines=VAR\s*\|Integer\s*\|3' "$prog/qxFS_LVG.txt" \
  || fail "no run after the stop key: $(cat "$prog/qxFS_LVG.txt")"

"$prog/ormivex" 2>"$work/second.err" &
second=$!
wait_for 15 grep -q 'Одна копия приложения : "ormivex" - уже работает' "$work/second.err" \
  || fail "no single-instance message"
# Its box: the newest visible window called Ormivex other than the main window.
box=""
for _ in $(seq 1 50); do
  box="$(xdotool search --onlyvisible --name '^Ormivex$' | grep -v "^$wid\$" | tail -1 || true)"
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "the single-instance box is not shown"
xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key Return
wait_for 10 bash -c "! kill -0 $second" || fail "the second start did not end"
set +e; wait "$second"; status=$?; set -e
[ "$status" = 1 ] || fail "second start ended with $status"

xdotool windowfocus --sync "$wid"
sleep 0.3
xdotool key ctrl+q
wait_for 10 bash -c "! kill -0 $app_pid" || fail "Ctrl+Q did not close the program"
set +e; wait "$app_pid"; status=$?; set -e
app_pid=""
[ "$status" = 0 ] || fail "the program ended with $status: $(cat "$work/first.err")"
grep -q '^Date_Close=' "$prog/Ormivex.ini" || fail "no Date_Close"
grep -q "^fn_Last=$prog/Scripts/hello.pas" "$prog/Ormivex.ini" || fail "no fn_Last"
grep -qF "+Ctrl+Shift+L  	  $prog/Scripts/loop.pas" "$prog/qxFS_HotKeys.txt" || fail "hot key list not saved"
echo "ok"
