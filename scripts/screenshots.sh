#!/usr/bin/env bash
# Plays every screen of the game in the window (under Xvfb: no screen needed) through the
# window test's frame script and saves the README's pictures into docs/: 640 pixels wide,
# recompressed so that each stays small. Needs build-release/outpost (scripts/play.sh builds it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build-release/outpost"
[ -x "$bin" ] || { echo "build-release/outpost is missing: run scripts/play.sh first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {  # <size> <suffix>
  sed "s|@OUT@|$work|g; s|\.png 640|$2.png 640|" "$root/tests/app/screens/screens.script" > "$work/script"
  rm -f "$work/prefs.db"
  xvfb-run -a -s "-screen 0 1280x1280x24" "$bin" --content "$root/content" --prefs "$work/prefs.db" \
    --size "$1" --fixed-dt 0.0333333 --frame-script "$work/script" --report "$work/report.json" > "$work/log" 2>&1 ||
    { tail -20 "$work/log" >&2; exit 1; }
}
run 1280x720 ""
run 720x1280 "-phone"
# The client writes uncompressed PNGs; deflate them for the repository.
python3 - "$work" "$root/docs" <<'PY'
import glob, os, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
def chunks(data):
    i = 8
    while i < len(data):
        n, = struct.unpack(">I", data[i:i + 4]); kind = data[i + 4:i + 8]
        yield kind, data[i + 8:i + 8 + n]; i += 12 + n
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
for f in sorted(glob.glob(os.path.join(src, "*.png"))):
    data = open(f, "rb").read()
    head, idat = b"", b""
    for kind, body in chunks(data):
        if kind == b"IHDR": head = body
        elif kind == b"IDAT": idat += body
    out = data[:8] + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9)) + chunk(b"IEND", b"")
    open(os.path.join(dst, os.path.basename(f)), "wb").write(out)
    print(os.path.basename(f), len(out), "bytes")
PY
