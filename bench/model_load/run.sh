#!/usr/bin/env bash
# Times loading one mesh of about 1,000,000 quads with tvk_read + tvk_free
# against assimp's PLY import of the same mesh and against cat of the tvk
# file, interleaved, and prints medians, ratios and the loader's peak
# memory against the model's own size.
# usage: bench/model_load/run.sh [build-folder] [rounds]
# Build first (cmake --build BUILD); a plain, unsanitized build measures
# what users get.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
bin=$build/bench/model_load
data=$bin/data
mkdir -p "$data"
if [ ! -s "$data/mesh.tvk" ] || [ ! -s "$data/mesh.ply" ]; then
	echo "generating the mesh in $data"
	"$bin/model_load_gen" "$data"
fi
tvk=$data/mesh.tvk
ply=$data/mesh.ply

now() { date +%s.%N; }

# Warm the page cache so that every contender reads from memory.
cat "$tvk" "$ply" >/dev/null

: >"$data/tvk.txt"; : >"$data/assimp.txt"; : >"$data/cat.txt"
for ((r = 1; r <= rounds; r++)); do
	"$bin/model_load_bench" tvk "$tvk" >>"$data/tvk.txt"
	"$bin/model_load_bench" assimp "$ply" >>"$data/assimp.txt"
	t0=$(now); cat "$tvk" >/dev/null; t1=$(now)
	awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }' >>"$data/cat.txt"
done
idle=$("$bin/model_load_bench" idle | cut -d' ' -f2)

median() {	# file column
	cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END {
		print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
t_tvk=$(median "$data/tvk.txt" 1)
t_assimp=$(median "$data/assimp.txt" 1)
t_cat=$(median "$data/cat.txt" 1)
rss_tvk=$(median "$data/tvk.txt" 2)
rss_assimp=$(median "$data/assimp.txt" 2)
model=$(median "$data/tvk.txt" 3)

awk -v tt="$t_tvk" -v ta="$t_assimp" -v tc="$t_cat" -v rt="$rss_tvk" \
	-v ra="$rss_assimp" -v idle="$idle" -v model="$model" \
	-v tsize="$(stat -c %s "$tvk")" -v psize="$(stat -c %s "$ply")" -v rounds="$rounds" 'BEGIN {
	mib = 1024 * 1024
	printf "mesh: tvk %.1f MiB, ply %.1f MiB; medians of %d interleaved rounds\n",
		tsize / mib, psize / mib, rounds
	printf "tvk_read + tvk_free   %8.3f s\n", tt
	printf "assimp aiImportFile   %8.3f s\n", ta
	printf "cat of the tvk file   %8.3f s\n", tc
	printf "ratio tvk/assimp      %8.2f   (goal <= 0.50)\n", tt / ta
	printf "ratio tvk/cat         %8.2f\n", tt / tc
	peak = (rt - idle) * 1024
	printf "loader peak memory    %8.1f MiB (peak RSS above an idle process)\n", peak / mib
	printf "model in memory       %8.1f MiB (sum of its allocations)\n", model / mib
	printf "ratio peak/model      %8.2f   (goal <= 1.50)\n", peak / model
	printf "assimp peak memory    %8.1f MiB\n", (ra - idle) * 1024 / mib
}'
