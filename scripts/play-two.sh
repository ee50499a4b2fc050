#!/usr/bin/env bash
# Two players of the networked level in two windows on this desktop: the first window hosts the
# room service (--host-lan PORT), the second joins it. Each goes through the lobby scene by a
# short frame script (nickname, connect, create or find the room "Outpost", start the session)
# and is then played by hand. Usage: scripts/play-two.sh [PORT] (default 7350); extra options
# for both windows in OUTPOST_ARGS (e.g. OUTPOST_ARGS="--size 720x1280").
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-7350}"
BIN="$ROOT/build-release/outpost"
[ -x "$BIN" ] || { echo "build the game first: scripts/play.sh --help" >&2; exit 2; }
DIR="$(mktemp -d)"
lobby() {  # nick pistol rifle "room step"
  cat <<SCRIPT
frame 1 console prefs setstring NickName $1
frame 1 console prefs setint Selected_pistol $2
frame 1 console prefs setint Selected_avtomat $3
frame 2 console set /UI_LOBBY/DisplayMultu active true
frame 3 console call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.StartCon
$4
frame 120 console set /GameManagerConnection active true
SCRIPT
}
lobby Ann 0 1 'frame 60 console set /UI_LOBBY/DisplayMultu/Create/Name InputField.text "Outpost"
frame 61 console call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.CreateRoom' >"$DIR/host.txt"
lobby Bob 2 0 'frame 60 console set /UI_LOBBY/DisplayMultu/Create/Find InputField.text "Outpost"
frame 61 console call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.FindRoomSelectet' >"$DIR/join.txt"
# shellcheck disable=SC2086
"$BIN" --content "$ROOT/content" --scene multiplayer/lobby --prefs "$DIR/host.db" --frame-script "$DIR/host.txt" \
  --host-lan "$PORT" ${OUTPOST_ARGS:-} &
HOST=$!
sleep 2
# shellcheck disable=SC2086
"$BIN" --content "$ROOT/content" --scene multiplayer/lobby --prefs "$DIR/join.db" --frame-script "$DIR/join.txt" \
  --service "127.0.0.1:$PORT" ${OUTPOST_ARGS:-} &
JOIN=$!
wait "$HOST" "$JOIN"
