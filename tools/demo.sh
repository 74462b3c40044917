#!/usr/bin/env bash
# The demo on the bundled samples; called by ./setup.sh demo with the build folder.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."

# --- tvkdump ---
echo "== tvkdump samples/cube.tvk"
"$build/dump/tvkdump" samples/cube.tvk

# --- Sarnic ---

# --- gyrel ---
