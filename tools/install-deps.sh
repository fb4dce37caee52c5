#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Lifeline need, when some
# are missing. Uses sudo when not run as root. Sourced by run.sh, test.sh and .ci/run, or run alone.
set -euo pipefail

LIFELINE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev libopenal-dev libsqlite3-dev nlohmann-json3-dev
  libstb-dev fonts-dejavu-core libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  sqlite3 sox python3
)

# What the web version needs besides (tools/web/build.sh): Debian's emscripten, apt-get source
# (dpkg-dev) with tclsh for SQLite's source, Debian's node modules that emscripten loads
# (node-acorn comes with it), and chromium for looking at the page and the browser tests.
LIFELINE_WEB_PACKAGES=(
  emscripten dpkg-dev tcl node-acorn chromium
)

# Installs what is missing of the packages named (default: LIFELINE_PACKAGES).
lifeline_install_deps() {
  local missing=() p wanted=("$@")
  ((${#wanted[@]} > 0)) || wanted=("${LIFELINE_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing and sudo is not available; install them as root: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Adds a deb-src entry for each Debian archive that the deb entries name (apt-get source needs
# one), then updates the package lists. Does nothing when one is there already.
lifeline_enable_sources() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  local entries
  entries="$(grep -hsE '^deb .*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /')"
  if [ -n "$entries" ]; then
    echo "Adding deb-src entries for apt-get source: /etc/apt/sources.list.d/lifeline-src.list"
    printf '%s\n' "$entries" | "${sudo[@]}" tee /etc/apt/sources.list.d/lifeline-src.list >/dev/null
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q '^Types:.*\bdeb\b' "$f" && grep -q '^URIs:.*debian' "$f" || continue
    echo "Adding deb-src entries for apt-get source: ${f%.sources}-src.sources"
    sed 's/^Types:.*/Types: deb-src/' "$f" | "${sudo[@]}" tee "${f%.sources}-src.sources" >/dev/null
  done
  "${sudo[@]}" apt-get update
}

# Configures (once) and builds the project in build/ next to this folder.
lifeline_build() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$root/build"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  lifeline_install_deps
fi
