#!/usr/bin/env bash
# Builds Lifeline and starts it (installs missing Debian packages first). Options are passed to
# the game, e.g. ./run.sh --headless --script tests/scenarios/runner_input.scenario
# ./run.sh --web builds the web version (tools/web/build.sh) and serves build-web/ on
# http://127.0.0.1:8080/ (PORT changes the port).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
  shift
  if (($# > 0)); then
    echo "run.sh: --web takes no further options (PORT=N ./run.sh --web changes the port)" >&2
    exit 2
  fi
  tools/web/build.sh
  exec python3 tools/web/serve.py --port "${PORT:-8080}" build-web
fi
source tools/install-deps.sh
lifeline_install_deps
lifeline_build
exec build/lifeline "$@"
