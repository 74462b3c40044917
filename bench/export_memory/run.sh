#!/usr/bin/env bash
# Peak memory of a conversion out of tvk against assimp's own: the mesh of
# 1,000,000 quads of the load benchmark, generated here as tvk and as
# binary PLY, exported to GLB and to OBJ by the tvkconv process (from the
# tvk file) and by a process that imports the PLY file with assimp and
# exports it with assimp's exporter and nothing else. Rounds interleave the
# two; medians of the process's peak resident memory (for tvkconv the
# larger of the program and its reader child), wall and CPU seconds.
# usage: bench/export_memory/run.sh [build-folder] [rounds]
# Build first (cmake --build BUILD); a plain, unsanitized build measures
# what users get.
set -euo pipefail
. "$(dirname "$0")/../median.sh"
. "$(dirname "$0")/../model_load/grid_mesh.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
bin=$build/bench/export_memory
measure=$build/bench/model_load/model_load_bench
tvkconv=$build/tvkconv/tvkconv
grid_mesh "$build"
data=$grid_data

printf 'mesh: tvk %.1f MiB, ply %.1f MiB; medians of %s interleaved rounds; load average %s\n' \
	"$(awk -v s="$(stat -c %s "$data/mesh.tvk")" 'BEGIN { print s / 1048576 }')" \
	"$(awk -v s="$(stat -c %s "$data/mesh.ply")" 'BEGIN { print s / 1048576 }')" \
	"$rounds" "$(cut -d' ' -f1 /proc/loadavg)"
printf '%-28s %9s %9s %10s\n' "" "wall s" "cpu s" "peak MiB"
for format in glb obj; do
	: >"$bin/tvkconv.$format.txt"
	: >"$bin/assimp.$format.txt"
	for ((r = 1; r <= rounds; r++)); do
		"$measure" run "$tvkconv" "$data/mesh.tvk" "$bin/tvkconv.$format" >>"$bin/tvkconv.$format.txt"
		"$measure" run "$bin/export_memory_assimp" "$data/mesh.ply" "$bin/assimp.$format" \
			>>"$bin/assimp.$format.txt"
	done
	for who in tvkconv assimp; do
		if failed_runs "$bin/$who.$format.txt"; then
			echo "$who failed to export $format" >&2
			exit 1
		fi
	done
	awk -v f="$format" \
		-v tw="$(column_median "$bin/tvkconv.$format.txt" 1)" -v tc="$(column_median "$bin/tvkconv.$format.txt" 2)" \
		-v tp="$(column_median "$bin/tvkconv.$format.txt" 3)" \
		-v aw="$(column_median "$bin/assimp.$format.txt" 1)" -v ac="$(column_median "$bin/assimp.$format.txt" 2)" \
		-v ap="$(column_median "$bin/assimp.$format.txt" 3)" 'BEGIN {
		printf "%-28s %9.2f %9.2f %10.1f\n", "tvkconv tvk -> " f, tw, tc, tp / 1024
		printf "%-28s %9.2f %9.2f %10.1f\n", "assimp PLY -> " f, aw, ac, ap / 1024
		printf "%-28s %9.2f %9.2f %10.2f   (goal: peak <= 1.00)\n", "ratio tvkconv/assimp", tw / aw, tc / ac, tp / ap
	}'
	rm -f "$bin/tvkconv.$format" "$bin/assimp.$format" "$bin"/*.mtl
done
