#!/usr/bin/env bash
# Builds the web version of Lifeline into build-web/ (index.html at its top): SDL2, Bullet and
# SQLite from Debian's source packages at the versions the desktop links, built once with Debian's
# emscripten and kept in a cache folder, then the game. tools/web/README.md tells the rest.
#
#   tools/web/build.sh [--node] [--libs-only]
#     --node       also link build-web/node/lifeline.js, the headless game for node
#     --libs-only  stop once the libraries are built (CI warms its cache with it)
#
# Settings: LIFELINE_WEB_CACHE (sources and built libraries; default build-web/.cache),
# LL_BUILD_JOBS (build jobs; default the number of cores), LIFELINE_WEB_OUT (default build-web).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
want_node=0
libs_only=0
for arg in "$@"; do
  case "$arg" in
    --node) want_node=1 ;;
    --libs-only) libs_only=1 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "tools/web/build.sh: unknown option '$arg' (see --help)" >&2; exit 2 ;;
  esac
done

out="${LIFELINE_WEB_OUT:-$root/build-web}"
cache="${LIFELINE_WEB_CACHE:-$out/.cache}"
jobs="${LL_BUILD_JOBS:-$(nproc)}"
mkdir -p "$out" "$cache"
out="$(cd "$out" && pwd)"
cache="$(cd "$cache" && pwd)"

source "$root/tools/install-deps.sh"
lifeline_install_deps "${LIFELINE_PACKAGES[@]}" "${LIFELINE_WEB_PACKAGES[@]}"

# Debian's emscripten wants Debian's python3 and node, and finds its JavaScript tools (acorn and
# friends) through NODE_PATH.
export PATH="/usr/bin:/bin:$PATH"
acorn="$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$' || true)"
if [ -z "$acorn" ]; then
  echo "tools/web/build.sh: node-acorn's files are missing (dpkg -L node-acorn); reinstall emscripten" >&2
  exit 1
fi
export NODE_PATH="$(dirname "$(dirname "$acorn")")"
emversion="$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"

note() { printf '== %s\n' "$*"; }
elapsed() { echo "$(( $(date +%s) - $1 )) s"; }

# --- sources -------------------------------------------------------------------------------------

# The version of a source package that the installed -dev package was built from.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1"
}

# Unpacks `apt-get source PKG=VERSION` into $cache/src once; prints the source folder.
fetch_source() {
  local pkg="$1" version="$2" upstream dir
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  dir="$cache/src/$pkg-$upstream"
  if [ ! -f "$dir/.lifeline-fetched" ]; then
    mkdir -p "$cache/src"
    rm -rf "$dir"
    if ! (cd "$cache/src" && apt-get source --only-source "$pkg=$version" >"$cache/src/$pkg.log" 2>&1); then
      if grep -q "You must put some 'deb-src' URIs" "$cache/src/$pkg.log"; then
        lifeline_enable_sources >&2
        (cd "$cache/src" && apt-get source --only-source "$pkg=$version" >"$cache/src/$pkg.log" 2>&1) || {
          cat "$cache/src/$pkg.log" >&2
          echo "tools/web/build.sh: apt-get source $pkg=$version failed" >&2
          exit 1
        }
      else
        cat "$cache/src/$pkg.log" >&2
        echo "tools/web/build.sh: apt-get source $pkg=$version failed" >&2
        exit 1
      fi
    fi
    # dpkg-source names the folder after the upstream version (with +dfsg and the like).
    local unpacked
    unpacked="$(find "$cache/src" -maxdepth 1 -type d -name "$pkg-${upstream}*" | head -n1)"
    [ -n "$unpacked" ] || { echo "tools/web/build.sh: apt-get source $pkg left no folder" >&2; exit 1; }
    [ "$unpacked" = "$dir" ] || mv "$unpacked" "$dir"
    touch "$dir/.lifeline-fetched"
  fi
  echo "$dir"
}

# --- libraries -----------------------------------------------------------------------------------

prefix="$cache/emscripten-$emversion/prefix"
stamps="$cache/emscripten-$emversion/stamps"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$stamps" "$cache/build"
libflags="-O2"

# A library's build step failed: the end of its log, what failed, and the script stops.
build_failed() {
  tail -n 40 "$1" >&2
  echo "tools/web/build.sh: $2 failed" >&2
  exit 1
}

# Builds a library once per source version and flags: $1 name, $2 version, then the build.
library_done() { [ -f "$stamps/$1-$2" ] && [ "$(cat "$stamps/$1-$2")" = "$libflags" ]; }
library_mark() { echo "$libflags" >"$stamps/$1-$2"; }

build_sdl2() {
  local version src start
  version="$(source_version libsdl2-dev)"
  library_done sdl2 "$version" && return 0
  src="$(fetch_source libsdl2 "$version")"
  start=$(date +%s)
  note "SDL2 $version"
  rm -rf "$cache/build/sdl2"
  # The emscripten back end (canvas, keyboard, mouse, touch, gamepads); no threads (the game's
  # web build has none), no SDL audio (the game plays through OpenAL).
  emcmake cmake -S "$src" -B "$cache/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$libflags -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF \
    -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_CCACHE=OFF >"$cache/build/sdl2.log" 2>&1 ||
    build_failed "$cache/build/sdl2.log" "configuring SDL2"
  cmake --build "$cache/build/sdl2" -j "$jobs" >>"$cache/build/sdl2.log" 2>&1 &&
    cmake --install "$cache/build/sdl2" >>"$cache/build/sdl2.log" 2>&1 ||
    build_failed "$cache/build/sdl2.log" "building SDL2"
  library_mark sdl2 "$version"
  note "SDL2 built in $(elapsed "$start") ($jobs jobs)"
}

build_bullet() {
  local version src start
  version="$(source_version libbullet-dev)"
  library_done bullet "$version" && return 0
  src="$(fetch_source bullet "$version")"
  start=$(date +%s)
  note "Bullet $version"
  rm -rf "$cache/build/bullet"
  # Single precision, as Debian's libbullet-dev links by default.
  emcmake cmake -S "$src" -B "$cache/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="$libflags -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="$libflags -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DBULLET2_MULTITHREADING=OFF >"$cache/build/bullet.log" 2>&1 ||
    build_failed "$cache/build/bullet.log" "configuring Bullet"
  cmake --build "$cache/build/bullet" -j "$jobs" >>"$cache/build/bullet.log" 2>&1 &&
    cmake --install "$cache/build/bullet" >>"$cache/build/bullet.log" 2>&1 ||
    build_failed "$cache/build/bullet.log" "building Bullet"
  library_mark bullet "$version"
  note "Bullet built in $(elapsed "$start") ($jobs jobs)"
}

build_sqlite() {
  local version src start work
  version="$(source_version libsqlite3-dev)"
  library_done sqlite3 "$version" && return 0
  src="$(fetch_source sqlite3 "$version")"
  start=$(date +%s)
  note "SQLite $version"
  # The source tree makes its single-file form (sqlite3.c) with host tools and tclsh.
  work="$cache/build/sqlite3"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && "$src/configure" --disable-tcl >"$work.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$work.log" 2>&1) ||
    build_failed "$work.log" "making SQLite's sqlite3.c"
  # The settings of Debian's build that matter to the game's store; no threads in the page, no
  # extension loading (no dynamic libraries there).
  emcc $libflags -DNDEBUG -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_SECURE_DELETE \
    -DSQLITE_ENABLE_JSON1 -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$work/sqlite3.c" -o "$work/sqlite3.o" >>"$work.log" 2>&1 &&
    emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o" ||
    build_failed "$work.log" "compiling SQLite"
  cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$work/sqlite3.h" "$prefix/include/"
  local upstream="${version%-*}"
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine (Debian's source, built with emscripten)
Version: $upstream
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
  library_mark sqlite3 "$version"
  note "SQLite built in $(elapsed "$start") ($jobs jobs)"
}

libstart=$(date +%s)
build_sdl2
build_bullet
build_sqlite
note "libraries ready in $(elapsed "$libstart") (cache: $cache)"
[ "$libs_only" = 1 ] && exit 0

# --- the game ------------------------------------------------------------------------------------

gamestart=$(date +%s)
note "the game"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
# Without precompiled headers (LL_PCH=OFF): each file compiles with only what it includes itself,
# against another standard library, which shows a missing include that the desktop build's
# precompiled headers hide.
if [ ! -f "$out/cmake/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLL_BUILD_TESTS=OFF -DLL_BUILD_BENCH=OFF -DLL_WEB_PREFIX="$prefix" -DLL_WEB_OUT="$out" -DLL_WEB_NODE="$want_node" \
    -DLL_PCH=OFF -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
else
  cmake "$out/cmake" -DLL_WEB_NODE="$want_node" -DLL_PCH=OFF >/dev/null
fi
cmake --build "$out/cmake" -j "$jobs"
note "game built in $(elapsed "$gamestart") ($jobs jobs)"
