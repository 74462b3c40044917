#!/usr/bin/env bash
# The demo on the bundled samples; called by ./setup.sh demo with the build folder.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."

# --- tvkdump ---
echo "== tvkdump samples/cube.tvk"
"$build/dump/tvkdump" samples/cube.tvk

# --- Sarnic ---
# Level-of-detail files are found by base name in the working folder, so the
# tool runs inside the samples; the list goes to the build folder, named
# relative to the samples to stay well inside the 79-character name field.
echo "== Sarnic models.lst (in samples/flt)"
list=$(realpath --relative-to=samples/flt "$build/texture.lst")
(cd samples/flt && "$build/texture_tool/Sarnic" models.lst "-o$list")
texlist=$build/texture.lst
echo "== $texlist ($(stat -c %s "$texlist") bytes): next identifier $(od -A n -t d4 -N 4 "$texlist" | tr -d ' ')"
entries=$((($(stat -c %s "$texlist") - 8) / 36))
for ((k = 0; k < entries; k++)); do
	id=$(od -A n -t d4 -j $((4 + 36 * k)) -N 4 "$texlist" | tr -d ' ')
	name=$(dd if="$texlist" bs=1 skip=$((8 + 36 * k)) count=32 status=none | tr -d '\0')
	printf '  %3d  %s\n' "$id" "$name"
done
echo "== raw bytes"
od -A d -t x1z "$texlist" | head -8

# --- gyrel ---
