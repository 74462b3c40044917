#!/usr/bin/env bash
# Times loading one mesh of 1,000,000 quads: the gyrel process on the tvk
# file against a process importing the same mesh as binary PLY with assimp,
# interleaved round by round, and prints medians, ratios and peak memory.
# gyrel runs with no display, so it stops at SDL_Init right after the load
# (and frees the model on its way out): its time is the load as a user
# meets it, with its own allocator. The loader alone (tvk_read + tvk_free
# in a process with the C library's malloc) and cat of the tvk file are
# printed for scale.
# usage: bench/model_load/run.sh [build-folder] [rounds]
# Build first (cmake --build BUILD); a plain, unsanitized build measures
# what users get.
set -euo pipefail
. "$(dirname "$0")/../median.sh"
. "$(dirname "$0")/grid_mesh.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
bin=$build/bench/model_load
gyrel=$build/viewer/gyrel
grid_mesh "$build"
data=$grid_data
tvk=$data/mesh.tvk
ply=$data/mesh.ply

# No display and SDL's X11 driver forced: SDL_Init fails at once instead of
# falling back to a text-mode driver.
headless() {
	env -u DISPLAY SDL_VIDEODRIVER=x11 "$@"
}
msg=$(headless "$gyrel" "$tvk" 2>&1 || true)
[[ $msg == "SDL_Init error: "* ]] || { echo "gyrel did not load the mesh: $msg" >&2; exit 1; }

# Warm the page cache so that every contender reads from memory.
cat "$tvk" "$ply" >/dev/null

for f in gyrel assimp loader cat; do : >"$data/$f.txt"; done
for ((r = 1; r <= rounds; r++)); do
	headless "$bin/model_load_bench" run "$gyrel" "$tvk" >>"$data/gyrel.txt"
	"$bin/model_load_bench" run "$bin/model_load_bench" assimp "$ply" >>"$data/assimp.txt"
	"$bin/model_load_bench" tvk "$tvk" >>"$data/loader.txt"
	"$bin/model_load_bench" cat "$tvk" >>"$data/cat.txt"
done
awk -v gw="$(column_median "$data/gyrel.txt" 1)" -v gc="$(column_median "$data/gyrel.txt" 2)" \
	-v aw="$(column_median "$data/assimp.txt" 1)" -v ac="$(column_median "$data/assimp.txt" 2)" \
	-v lw="$(column_median "$data/loader.txt" 1)" -v lc="$(column_median "$data/loader.txt" 2)" \
	-v cw="$(column_median "$data/cat.txt" 1)" -v cc="$(column_median "$data/cat.txt" 2)" \
	-v gr="$(column_median "$data/gyrel.txt" 3)" -v ar="$(column_median "$data/assimp.txt" 3)" \
	-v tsize="$(stat -c %s "$tvk")" -v psize="$(stat -c %s "$ply")" \
	-v rounds="$rounds" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
	mib = 1024 * 1024
	printf "mesh: tvk %.1f MiB, ply %.1f MiB; medians of %d interleaved rounds; load average %s\n",
		tsize / mib, psize / mib, rounds, load
	printf "%-34s %9s %9s %10s\n", "", "wall s", "cpu s", "peak MiB"
	printf "%-34s %9.3f %9.3f %10.1f\n", "gyrel process (load, free, exit)", gw, gc, gr / 1024
	printf "%-34s %9.3f %9.3f %10.1f\n", "assimp PLY import process", aw, ac, ar / 1024
	printf "%-34s %9.3f %9.3f\n", "tvk_read + tvk_free, glibc malloc", lw, lc
	printf "%-34s %9.3f %9.3f\n", "cat of the tvk file", cw, cc
	printf "%-34s %9.2f %9.2f   (goal <= 0.30)\n", "ratio gyrel/assimp", gw / aw, gc / ac
	printf "%-34s %9.2f             (goal <= 0.90)\n", "ratio gyrel peak/tvk file size", gr * 1024 / tsize
	printf "%-34s %9.2f %9.2f\n", "ratio gyrel/cat", gw / cw, gc / cc
}'

# --- tvkconv: the same mesh from PLY into tvk against assimp's import ---
# The tvkconv process (start, import, conversion, writing the file and
# putting it in place) against the process that only imports the PLY file
# with assimp; goal: at most 3 times as long. The result must load in gyrel.
conversion() {
	local tvkconv=$build/tvkconv/tvkconv out=$data/converted.tvk
	: >"$data/conv.txt"
	: >"$data/conv_assimp.txt"
	for ((r = 1; r <= rounds; r++)); do
		"$bin/model_load_bench" run "$tvkconv" "$ply" "$out" >>"$data/conv.txt"
		"$bin/model_load_bench" run "$bin/model_load_bench" assimp "$ply" >>"$data/conv_assimp.txt"
	done
	if failed_runs "$data/conv.txt"; then
		echo "tvkconv failed on $ply" >&2
		return 1
	fi
	local msg
	msg=$(headless "$gyrel" "$out" 2>&1 || true)
	[[ $msg == "SDL_Init error: "* ]] || { echo "gyrel did not load the converted mesh: $msg" >&2; return 1; }
	awk -v cw="$(column_median "$data/conv.txt" 1)" -v cc="$(column_median "$data/conv.txt" 2)" \
		-v aw="$(column_median "$data/conv_assimp.txt" 1)" -v ac="$(column_median "$data/conv_assimp.txt" 2)" \
		-v cr="$(column_median "$data/conv.txt" 3)" -v size="$(stat -c %s "$out")" 'BEGIN {
		printf "\ntvkconv mesh.ply -> tvk (%.1f MiB), loads in gyrel\n", size / 1024 / 1024
		printf "%-34s %9s %9s %10s\n", "", "wall s", "cpu s", "peak MiB"
		printf "%-34s %9.3f %9.3f %10.1f\n", "tvkconv process", cw, cc, cr / 1024
		printf "%-34s %9.3f %9.3f\n", "assimp PLY import process", aw, ac
		printf "%-34s %9.2f %9.2f   (goal <= 3.00)\n", "ratio tvkconv/assimp", cw / aw, cc / ac
	}'
	rm -f "$out"
}
conversion
