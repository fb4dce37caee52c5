#!/usr/bin/env bash
# Builds Lifeline and starts it (installs missing Debian packages first). Options are passed to
# the game, e.g. ./run.sh --headless --script tests/scenarios/runner_input.scenario
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
lifeline_install_deps
lifeline_build
exec build/lifeline "$@"
