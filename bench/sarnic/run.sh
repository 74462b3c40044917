#!/usr/bin/env bash
# Sarnic's benchmarks, rounds interleaved so that every variant sees the
# same machine load, page cache warm. Medians of wall seconds, and of CPU
# seconds (user + system) beside them, since a busy machine stretches wall
# times with waits for a core.
#
# scan:     list mode over about 300 MB of OpenFlight data against cat of
#           the same files (goal: at most 6 times cat).
# registry: one file of 10,000 and one of 100,000 distinct textures, and
#           insert runs of the same names into the lists they made; the
#           growth is (time per texture at 100,000) / (time per texture at
#           10,000), goal at most 1.5 for both.
# Where Debian's mimalloc is installed, both also time Sarnic with it
# preloaded (large OS pages on), to show whether the allocator pays.
#
# Usage: bench/sarnic/run.sh <build folder> [rounds] [scan|registry|all]
set -euo pipefail
. "$(dirname "$0")/../median.sh"
build=$(cd "${1:?usage: run.sh <build folder> [rounds] [scan|registry|all]}" && pwd)
rounds=${2:-5}
which=${3:-all}
sarnic=$build/texture_tool/Sarnic
generator=$build/bench/sarnic/make_flt_bench

cmake --build "$build" --target make_flt_bench Sarnic -j 2 >/dev/null
mimalloc=$(ls /usr/lib/*/libmimalloc.so.2 2>/dev/null | head -1 || true)

# "wall cpu" seconds of a command; its output is dropped.
measure() {
	local TIMEFORMAT='%R %U %S' t
	t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
	echo "$t" | awk '{printf "%s %.3f\n", $1, $2 + $3}'
}
with_mimalloc() { LD_PRELOAD=$mimalloc MIMALLOC_LARGE_OS_PAGES=1 "$@"; }
run_done() { "$@" | tail -1 | grep -qx Done || { echo "Sarnic failed: $*" >&2; exit 1; }; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Per variant, the wall and CPU seconds of every round.
declare -A wall cpu
record() {	# variant, command...
	local v=$1 t
	shift
	t=$(measure "$@")
	wall[$v]+="${t% *} "
	cpu[$v]+="${t#* } "
}
# "median wall median cpu" of a variant.
medians() {
	# shellcheck disable=SC2086
	echo "$(printf '%s\n' ${wall[$1]} | median) $(printf '%s\n' ${cpu[$1]} | median)"
}

scan() {
	local data=$build/sarnic_bench_data
	if [ ! -f "$data/models.lst" ]; then
		echo "generating benchmark data in $data"
		mkdir -p "$data"
		"$generator" "$data"
	fi
	cd "$data"
	local files=(bench*_lod*.flt)
	echo "== scan: ${#files[@]} level files, $(du -cm "${files[@]}" | tail -1 | cut -f1) MB; load average $(load)"
	# Warm the page cache and check that the runs complete.
	cat "${files[@]}" >/dev/null
	run_done "$sarnic" models.lst -obench.lst
	local i
	for ((i = 0; i < rounds; i++)); do
		record cat cat "${files[@]}"
		record sarnic "$sarnic" models.lst -obench.lst
		[ -z "$mimalloc" ] || record mimalloc with_mimalloc "$sarnic" models.lst -obench.lst
	done
	echo "cat    wall rounds: ${wall[cat]}"
	echo "Sarnic wall rounds: ${wall[sarnic]}"
	awk -v c="$(medians cat)" -v s="$(medians sarnic)" -v m="$([ -z "$mimalloc" ] || medians mimalloc)" 'BEGIN {
		split(c, C, " "); split(s, S, " "); split(m, M, " ")
		printf "cat    median %.3f s wall, %.3f s CPU\n", C[1], C[2]
		printf "Sarnic median %.3f s wall, %.3f s CPU\n", S[1], S[2]
		r = S[1] / C[1]
		printf "ratio Sarnic/cat %.2f wall, %.2f CPU (goal: at most 6) %s\n", r, S[2] / C[2], (r <= 6 ? "met" : "MISSED")
		if (m != "") {
			printf "Sarnic with mimalloc median %.3f s wall, %.3f s CPU\n", M[1], M[2]
			printf "ratio with mimalloc/without %.2f wall, %.2f CPU\n", M[1] / S[1], M[2] / S[2]
		}
	}'
	echo "load average after: $(load)"
}

registry() {
	local dir=$build/sarnic_registry_data n
	mkdir -p "$dir"
	cd "$dir"
	for n in 10000 100000; do
		[ -f "t$n.flt" ] || "$generator" -t "$n" "t$n.flt"
		run_done "$sarnic" "t$n.flt" -s "-o$n.lst"
	done
	echo "== registry: $(du -m t100000.flt | cut -f1) MB for 100,000 textures; load average $(load)"
	local i kind
	for ((i = 0; i < rounds; i++)); do
		for n in 10000 100000; do
			record "single$n" "$sarnic" "t$n.flt" -s "-o$n.lst"
			cp "$n.lst" "insert$n.lst"
			record "insert$n" "$sarnic" "t$n.flt" -s "-oinsert$n.lst" -i
			cmp -s "$n.lst" "insert$n.lst" || { echo "insert run changed the list" >&2; exit 1; }
			[ -z "$mimalloc" ] || record "mimalloc$n" with_mimalloc "$sarnic" "t$n.flt" -s "-o$n.lst"
		done
	done
	for kind in single insert mimalloc; do
		[ -n "${wall[${kind}10000]:-}" ] || continue
		awk -v k="$kind" -v a="$(medians "${kind}10000")" -v b="$(medians "${kind}100000")" \
		    -v p="$(medians single100000)" 'BEGIN {
			split(a, A, " "); split(b, B, " "); split(p, P, " ")
			g = (B[1] / 100000) / (A[1] / 10000)
			gc = (B[2] / 100000) / (A[2] / 10000)
			printf "%-8s 10,000: %.3f s (%.2f us each)  100,000: %.3f s (%.2f us each)  growth %.2f wall, %.2f CPU",
			       k, A[1], A[1] * 100, B[1], B[1] * 10, g, gc
			if (k != "mimalloc")
				printf " (goal: at most 1.5) %s\n", (g <= 1.5 ? "met" : "MISSED")
			else
				printf "\n(mimalloc: single-file runs with it preloaded; at 100,000 %.2f times the wall and %.2f times the CPU time without)\n",
				       B[1] / P[1], B[2] / P[2]
		}'
	done
	echo "load average after: $(load)"
}

case $which in
scan) scan ;;
registry) registry ;;
all) registry; scan ;;
*) echo "usage: run.sh <build folder> [rounds] [scan|registry|all]" >&2; exit 2 ;;
esac
