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

# --- gyrel and tvkconv ---
# On a desktop each model spins in its own window until Esc. With no
# display, tvkshot draws the picture gyrel would show at frame 40 (two
# seconds into the spin) and saves it as a PNG file.
show() {	# PICTURE MODEL TEXTURE...
	local picture=$1
	shift
	if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
		"$build/viewer/gyrel" "$@"
		return
	fi
	"$build/tvkshot/tvkshot" -f 40 "$1" "$picture" "${@:2}"
	echo "no display here: tvkshot drew gyrel's picture into $picture"
}

echo "== gyrel samples/cube.tvk samples/cube.png (T texturing, L lighting, W wireframe, Esc quits)"
show "$build/gyrel-cube.png" samples/cube.tvk samples/cube.png

# A real model that no one here made, from Debian's assimp-testmodels,
# converted now and shown with the textures tvkconv names.
models=/usr/share/assimp/models
echo "== tvkconv $models/Collada/duck.dae $build/duck.tvk"
printed=$("$build/tvkconv/tvkconv" "$models/Collada/duck.dae" "$build/duck.tvk")
mapfile -t textures <<<"$printed"
echo "$printed"
echo "== gyrel $build/duck.tvk ${textures[*]}"
show "$build/gyrel-duck.png" "$build/duck.tvk" "${textures[@]}"

# --- An OpenFlight database, numbered by its texture list ---
# Sarnic gives each texture of the database one identifier; tvkconv -l
# numbers the shed's textures by it (by first use its blue would be number
# 0, the list's red), and lstdump -p names the images in identifier order.
db=samples/flt_database
dblist=$build/database.lst
echo "== Sarnic models.lst (in $db)"
(cd "$db" && "$build/texture_tool/Sarnic" models.lst "-o$(realpath --relative-to=. "$dblist")")
echo "== lstdump $dblist"
"$build/lstdump/lstdump" "$dblist"
echo "== tvkconv -l $dblist $db/shed.FLT $build/shed.tvk"
"$build/tvkconv/tvkconv" -l "$dblist" "$db/shed.FLT" "$build/shed.tvk"
echo "== lstdump -p $db $dblist"
printed=$("$build/lstdump/lstdump" -p "$db" "$dblist")
mapfile -t textures <<<"$printed"
echo "$printed"
echo "== gyrel $build/shed.tvk ${textures[*]} (a blue face and a red one; numbered by first use they would be red and green)"
show "$build/gyrel-shed.png" "$build/shed.tvk" "${textures[@]}"
