#!/usr/bin/env bash
# The demo on the bundled samples; called by ./setup.sh demo with the build folder.
set -euo pipefail
build=${1:-build}
echo "== tvkdump samples/cube.tvk"
"$build/dump/tvkdump" samples/cube.tvk
