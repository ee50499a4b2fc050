#!/usr/bin/env bash
# Two players of the networked level in two windows on this desktop: the first window hosts the
# room service (--host-lan PORT), the second joins it. Each goes from the main menu's Online
# button through the lobby by a short frame script (nickname, create or join the room "Outpost"
# by name, weapons, START) and is then played by hand. Usage: scripts/play-two.sh [PORT] (default 7350); extra options
# for both windows in OUTPOST_ARGS (e.g. OUTPOST_ARGS="--size 720x1280").
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-7350}"
BIN="$ROOT/build-release/outpost"
[ -x "$BIN" ] || { echo "build the game first: scripts/play.sh --help" >&2; exit 2; }
DIR="$(mktemp -d)"
W=/UI_MENU/Scroll_pistols/TextContent/Pistolets/Select_Pistol
R=/UI_MENU/Scroll_Avtomat/TextContent/Avtomats/Select_Avtomat
lobby() {  # nick pistol-button rifle-button "room steps"
  cat <<SCRIPT
frame 1 console prefs setint Kill 120
frame 10 console click /UI_MENU/MainMenu/Online
frame 20 console set /UI_LOBBY/DisplayMultu/Nick InputField.text "$1"
frame 21 console click /UI_LOBBY/DisplayMultu/SaveNick
$4
frame 150 console click $W/$2
${3:+frame 151 console click $R/$3}
frame 160 console click /UI_MENU/Start
SCRIPT
}
lobby Ann Beretta M4A1 'frame 60 console set /UI_LOBBY/DisplayMultu/Create/Name InputField.text "Outpost"
frame 61 console click /UI_LOBBY/DisplayMultu/Create/CreateRoom' >"$DIR/host.txt"
lobby Bob 1911 "" 'frame 90 console set /UI_LOBBY/DisplayMultu/Create/Find InputField.text "Outpost"
frame 91 console click /UI_LOBBY/DisplayMultu/Create/JoinByName' >"$DIR/join.txt"
# shellcheck disable=SC2086
"$BIN" --content "$ROOT/content" --prefs "$DIR/host.db" --frame-script "$DIR/host.txt" \
  --host-lan "$PORT" ${OUTPOST_ARGS:-} &
HOST=$!
sleep 2
# shellcheck disable=SC2086
"$BIN" --content "$ROOT/content" --prefs "$DIR/join.db" --frame-script "$DIR/join.txt" \
  --service "127.0.0.1:$PORT" ${OUTPOST_ARGS:-} &
JOIN=$!
wait "$HOST" "$JOIN"
