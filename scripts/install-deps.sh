#!/usr/bin/env bash
# The one install list of the project: every Debian package the build, the tests and the
# windowed client need. Installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libbullet-dev librecast-dev libsqlite3-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils
  fonts-dejavu-core fonts-noto-cjk
  libenet-dev libcpp-httplib-dev libcurl4-openssl-dev libssl-dev openssl ca-certificates
  iproute2 nftables vde2
  redis-server libhiredis-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
else
  echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
  echo "install-deps: run this script as root or with password-less sudo to install them." >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
