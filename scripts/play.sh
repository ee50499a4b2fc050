#!/usr/bin/env bash
# Installs what is missing, builds the game in Release (no sanitizers, no tests, no benchmarks)
# in build-release/, and starts it with the arguments given (e.g. --scene 0 --size 1600x900).
# Paths in the arguments are taken from where it was started.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build-release" -DCMAKE_BUILD_TYPE=Release -DOUTPOST_SANITIZE=OFF \
  -DOUTPOST_BUILD_TESTS=OFF -DOUTPOST_BUILD_BENCH=OFF >/dev/null
cmake --build "$ROOT/build-release" -j"${OUTPOST_JOBS:-$(nproc)}" --target outpost
exec "$ROOT/build-release/outpost" "$@"
