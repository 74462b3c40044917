#!/usr/bin/env bash
# Times loading one mesh of about 1,000,000 quads with tvk_read + tvk_free
# against assimp's PLY import of the same mesh and against cat of the tvk
# file, interleaved round by round, and prints medians, ratios and the
# loader's peak memory against the model's own size.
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

# Warm the page cache so that every contender reads from memory.
cat "$tvk" "$ply" >/dev/null

median() {	# file column
	cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END {
		print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {	# heading
	echo "== $1"
	: >"$data/tvk.txt"
	: >"$data/assimp.txt"
	: >"$data/cat.txt"
	for ((r = 1; r <= rounds; r++)); do
		"$bin/model_load_bench" tvk "$tvk" >>"$data/tvk.txt"
		"$bin/model_load_bench" assimp "$ply" >>"$data/assimp.txt"
		"$bin/model_load_bench" cat "$tvk" >>"$data/cat.txt"
	done
	idle=$("$bin/model_load_bench" idle | cut -d' ' -f3)
	awk -v tw="$(median "$data/tvk.txt" 1)" -v tc="$(median "$data/tvk.txt" 2)" \
		-v aw="$(median "$data/assimp.txt" 1)" -v ac="$(median "$data/assimp.txt" 2)" \
		-v cw="$(median "$data/cat.txt" 1)" -v cc="$(median "$data/cat.txt" 2)" \
		-v tr="$(median "$data/tvk.txt" 3)" -v ar="$(median "$data/assimp.txt" 3)" \
		-v model="$(median "$data/tvk.txt" 4)" -v idle="$idle" -v rounds="$rounds" \
		-v loaded="$(median "$data/tvk.txt" 5)" \
		-v tsize="$(stat -c %s "$tvk")" -v psize="$(stat -c %s "$ply")" 'BEGIN {
		mib = 1024 * 1024
		printf "mesh: tvk %.1f MiB, ply %.1f MiB; medians of %d interleaved rounds\n",
			tsize / mib, psize / mib, rounds
		printf "%-24s %9s %9s\n", "", "wall s", "cpu s"
		printf "%-24s %9.3f %9.3f\n", "tvk_read + tvk_free", tw, tc
		printf "%-24s %9.3f %9.3f\n", "assimp aiImportFile", aw, ac
		printf "%-24s %9.3f %9.3f\n", "cat of the tvk file", cw, cc
		printf "%-24s %9.2f %9.2f   (goal <= 0.50)\n", "ratio tvk/assimp", tw / aw, tc / ac
		printf "%-24s %9.2f %9.2f\n", "ratio tvk/cat", tw / cw, tc / cc
		peak = (tr - idle) * 1024
		printf "loader peak memory  %8.1f MiB (peak RSS above an idle process)\n", peak / mib
		printf "model in memory     %8.1f MiB (sum of its allocations)\n", model / mib
		printf "ratio peak/model    %8.2f     (goal <= 1.50)\n", peak / model
		resident = (loaded - idle) * 1024
		printf "model resident      %8.1f MiB (RSS after the load above an idle process, allocator overhead included)\n", resident / mib
		printf "ratio peak/resident %8.2f     (what the load needs beyond the model it leaves)\n", peak / resident
		printf "assimp peak memory  %8.1f MiB\n", (ar - idle) * 1024 / mib
	}'
}

measure "glibc malloc as configured by default"
# The design allocates every bead, polygon and index array on its own, so
# on a machine where minor page faults are dear most of the load is the
# kernel handing out 4 KiB pages. The same run with transparent huge pages
# for malloc's heap, for all three contenders alike, shows what is left.
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 measure "glibc malloc with transparent huge pages (glibc.malloc.hugetlb=1, all contenders)"

# --- tvkconv: the same mesh from PLY into tvk against assimp's import ---
# The whole tvkconv process (start, import, conversion, writing and putting
# the file in place) against assimp's import alone inside the benchmark
# program; goal: at most 3 times as long. The result must load with the
# loader gyrel uses.
conversion() {
	local tvkconv=$build/tvkconv/tvkconv out=$data/converted.tvk
	echo "== tvkconv mesh.ply -> tvk against assimp's import of mesh.ply"
	: >"$data/conv.txt"
	: >"$data/conv_assimp.txt"
	for ((r = 1; r <= rounds; r++)); do
		TIMEFORMAT='%R %U %S'
		{ time "$tvkconv" "$ply" "$out" >/dev/null; } 2>>"$data/conv.txt"
		"$bin/model_load_bench" assimp "$ply" >>"$data/conv_assimp.txt"
	done
	awk '{ print $1, $2 + $3 }' "$data/conv.txt" >"$data/conv_cpu.txt"
	"$bin/model_load_bench" tvk "$out" >/dev/null || { echo "the converted model does not load"; return 1; }
	awk -v cw="$(median "$data/conv_cpu.txt" 1)" -v cc="$(median "$data/conv_cpu.txt" 2)" \
		-v aw="$(median "$data/conv_assimp.txt" 1)" -v ac="$(median "$data/conv_assimp.txt" 2)" \
		-v rounds="$rounds" -v size="$(stat -c %s "$out")" 'BEGIN {
		printf "converted model %.1f MiB, loads; medians of %d interleaved rounds\n",
			size / 1024 / 1024, rounds
		printf "%-24s %9s %9s\n", "", "wall s", "cpu s"
		printf "%-24s %9.3f %9.3f\n", "tvkconv PLY -> tvk", cw, cc
		printf "%-24s %9.3f %9.3f\n", "assimp aiImportFile", aw, ac
		printf "%-24s %9.2f %9.2f   (goal <= 3.00)\n", "ratio tvkconv/assimp", cw / aw, cc / ac
	}'
	rm -f "$out"
}
conversion
