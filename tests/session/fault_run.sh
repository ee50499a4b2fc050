#!/usr/bin/env bash
# The four-player session of RealSessionTest over a bad link: outpost-server in one network
# namespace, the four bots in another, and between them a link that loses 5 % of the UDP
# packets each way (nftables) and delays each packet by 100 ± 30 ms each way (a VDE hub and
# wirefilter; this kernel has no netem). Everything is made here and removed on every exit,
# failed or not; the addresses exist only inside these namespaces.
#
#   fault_run.sh TEST_BINARY SERVER_BINARY
#
# Exit 77 (a skip for CTest) when namespaces cannot be made here: not root, a tool missing
# (scripts/install-deps.sh installs nftables and vde2), or the kernel refusing.
set -u
TEST_BIN=${1:?test binary}
SERVER_BIN=${2:?server binary}
LOSS_PERCENT=${OUTPOST_FAULT_LOSS:-5}
DELAY=${OUTPOST_FAULT_DELAY:-100+30}

skip() {
  echo "SKIPPED: the session under faults needs network namespaces: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "not root"
for tool in ip nft vde_switch wirefilter timeout; do
  command -v "$tool" >/dev/null 2>&1 || skip "'$tool' is missing (scripts/install-deps.sh)"
done

ID="op$$"
NS_SRV="${ID}srv" NS_CLI="${ID}cli" NS_LINK="${ID}link"
DIR=$(mktemp -d /tmp/outpost-faults.XXXXXX)
SERVER_ADDR=10.213.77.1 CLIENT_ADDR=10.213.77.2
UDP_PORT=7350 HTTP_PORT=7351
SWITCH_PGID="" FILTER_PGID="" SERVER_PID=""

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  [ -z "$SERVER_PID" ] && [ -f "$DIR/server.pid" ] && SERVER_PID=$(cat "$DIR/server.pid")
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null
  [ -n "$FILTER_PGID" ] && kill -- "-$FILTER_PGID" 2>/dev/null
  [ -n "$SWITCH_PGID" ] && kill -- "-$SWITCH_PGID" 2>/dev/null
  wait 2>/dev/null
  for ns in "$NS_SRV" "$NS_CLI" "$NS_LINK"; do
    ip netns del "$ns" 2>/dev/null
  done
  rm -rf "$DIR"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

in_ns() {
  local ns=$1
  shift
  ip netns exec "$ns" "$@"
}

ip netns add "$NS_SRV" 2>/dev/null || skip "the kernel refuses 'ip netns add'"
ip netns add "$NS_CLI" || exit 1
ip netns add "$NS_LINK" || exit 1
set -e
for ns in "$NS_SRV" "$NS_CLI" "$NS_LINK"; do in_ns "$ns" ip link set lo up; done

# server's link: s0 (server) -- s1 (link namespace); clients' link: c0 -- c1.
ip link add "${ID}s0" netns "$NS_SRV" type veth peer name "${ID}s1" netns "$NS_LINK"
ip link add "${ID}c0" netns "$NS_CLI" type veth peer name "${ID}c1" netns "$NS_LINK"
in_ns "$NS_SRV" ip addr add "$SERVER_ADDR/24" dev "${ID}s0"
in_ns "$NS_CLI" ip addr add "$CLIENT_ADDR/24" dev "${ID}c0"

# In the link namespace: the clients' side bridged to tap A, the server's side to tap B; the
# VDE hub on A and wirefilter between the hub and B carry (and delay) every frame between them.
in_ns "$NS_LINK" ip tuntap add "${ID}A" mode tap
in_ns "$NS_LINK" ip tuntap add "${ID}B" mode tap
in_ns "$NS_LINK" ip link add "${ID}bc" type bridge
in_ns "$NS_LINK" ip link add "${ID}bs" type bridge
in_ns "$NS_LINK" ip link set "${ID}c1" master "${ID}bc"
in_ns "$NS_LINK" ip link set "${ID}A" master "${ID}bc"
in_ns "$NS_LINK" ip link set "${ID}s1" master "${ID}bs"
in_ns "$NS_LINK" ip link set "${ID}B" master "${ID}bs"
# The hub and the filter each run in a session and process group of their own, fed by a
# pipe that never ends (both read commands on standard input), so that cleanup ends exactly
# them.
setsid ip netns exec "$NS_LINK" sh -c "sleep infinity | exec vde_switch --hub --tap '${ID}A' --sock '$DIR/switch'" \
  </dev/null >"$DIR/switch.log" 2>&1 &
SWITCH_PGID=$!
for _ in $(seq 1 50); do
  [ -S "$DIR/switch/ctl" ] && break
  sleep 0.1
done
setsid ip netns exec "$NS_LINK" sh -c "sleep infinity | exec wirefilter -v '$DIR/switch:tap://${ID}B' -d $DELAY" \
  </dev/null >"$DIR/wirefilter.log" 2>&1 &
FILTER_PGID=$!
for dev in "${ID}A" "${ID}B" "${ID}bc" "${ID}bs" "${ID}c1" "${ID}s1"; do in_ns "$NS_LINK" ip link set "$dev" up; done
in_ns "$NS_SRV" ip link set "${ID}s0" up
in_ns "$NS_CLI" ip link set "${ID}c0" up

# Loss on the clients' host, both ways, UDP only (the version check's TCP and the ARP get the
# delay alone; the session's traffic is all UDP).
in_ns "$NS_CLI" nft -f - <<EOF
table inet outpost_loss {
  chain in { type filter hook input priority 0; meta l4proto udp numgen random mod 100 < $LOSS_PERCENT drop; }
  chain out { type filter hook output priority 0; meta l4proto udp numgen random mod 100 < $LOSS_PERCENT drop; }
}
EOF
set +e

# The link is up once a UDP round trip gets through (wirefilter attaches within a moment).
up=0
for _ in $(seq 1 50); do
  if in_ns "$NS_CLI" ping -c 1 -W 1 "$SERVER_ADDR" >/dev/null 2>&1; then up=1; break; fi
  command -v ping >/dev/null 2>&1 || { up=1; break; }
  sleep 0.2
done
[ "$up" -eq 1 ] || { echo "the faulty link never carried a packet"; cat "$DIR"/*.log; exit 1; }
if command -v ping >/dev/null 2>&1; then
  echo "round trip over the faulty link:"
  in_ns "$NS_CLI" ping -c 5 -i 0.2 -W 2 "$SERVER_ADDR" | tail -2
fi

# `ip netns exec` may wait on its command as a parent: the server writes its own pid.
in_ns "$NS_SRV" sh -c 'echo $$ >"$1"; exec "$2" --bind "$3" --port "$4" --http-port "$5"' sh "$DIR/server.pid" \
  "$SERVER_BIN" "$SERVER_ADDR" "$UDP_PORT" "$HTTP_PORT" </dev/null >"$DIR/server.log" 2>&1 &
for _ in $(seq 1 50); do
  [ -s "$DIR/server.log" ] && break
  sleep 0.1
done
SERVER_PID=$(cat "$DIR/server.pid" 2>/dev/null)
head -1 "$DIR/server.log"

echo "the session: loss $LOSS_PERCENT % each way, delay $DELAY ms each way"
in_ns "$NS_CLI" env OUTPOST_SESSION_SERVICE="$SERVER_ADDR:$UDP_PORT" \
  OUTPOST_SESSION_VERSION_URL="http://$SERVER_ADDR:$HTTP_PORT/" \
  timeout 240 "$TEST_BIN" --gtest_filter='RealSession.*' --gtest_color=no
rc=$?
echo "server log (drops and refusals):"
grep -E "drop from|refuse" "$DIR/server.log" | head -20
exit "$rc"
