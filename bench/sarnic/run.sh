#!/usr/bin/env bash
# Sarnic's benchmarks, rounds interleaved so that every variant sees the
# same machine load, page cache warm; medians are printed.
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
build=$(cd "${1:?usage: run.sh <build folder> [rounds] [scan|registry|all]}" && pwd)
rounds=${2:-5}
which=${3:-all}
sarnic=$build/texture_tool/Sarnic
generator=$build/bench/sarnic/make_flt_bench
data=$build/sarnic_bench_data

cmake --build "$build" --target make_flt_bench Sarnic -j 2 >/dev/null
mimalloc=$(ls /usr/lib/*/libmimalloc.so.2 2>/dev/null | head -1 || true)

now() { date +%s%N; }
# Nanoseconds that a command takes; its output is dropped.
time_ns() {
	local s e
	s=$(now)
	"$@" >/dev/null
	e=$(now)
	echo $((e - s))
}
with_mimalloc() { LD_PRELOAD=$mimalloc MIMALLOC_LARGE_OS_PAGES=1 "$@"; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { awk -v ns="$1" 'BEGIN {printf "%.3f", ns / 1e9}'; }
list_rounds() { for t in "$@"; do seconds "$t"; echo -n ' '; done; }
run_done() { "$@" | tail -1 | grep -qx Done || { echo "Sarnic failed: $*" >&2; exit 1; }; }

scan() {
	if [ ! -f "$data/models.lst" ]; then
		echo "generating benchmark data in $data"
		mkdir -p "$data"
		"$generator" "$data"
	fi
	cd "$data"
	local files=(bench*_lod*.flt)
	echo "== scan: ${#files[@]} level files, $(du -cm "${files[@]}" | tail -1 | cut -f1) MB"
	# Warm the page cache and check that the runs complete.
	cat "${files[@]}" >/dev/null
	run_done "$sarnic" models.lst -obench.lst
	local cats=() runs=() mi=() i
	for ((i = 0; i < rounds; i++)); do
		cats+=("$(time_ns cat "${files[@]}")")
		runs+=("$(time_ns "$sarnic" models.lst -obench.lst)")
		[ -z "$mimalloc" ] || mi+=("$(time_ns with_mimalloc "$sarnic" models.lst -obench.lst)")
	done
	local c s
	c=$(median "${cats[@]}")
	s=$(median "${runs[@]}")
	echo "cat    median $(seconds "$c") s  (rounds: $(list_rounds "${cats[@]}"))"
	echo "Sarnic median $(seconds "$s") s  (rounds: $(list_rounds "${runs[@]}"))"
	awk -v s="$s" -v c="$c" 'BEGIN {r = s / c; printf "ratio Sarnic/cat %.2f (goal: at most 6) %s\n", r, (r <= 6 ? "met" : "MISSED")}'
	if [ -n "$mimalloc" ]; then
		local m
		m=$(median "${mi[@]}")
		echo "Sarnic with mimalloc median $(seconds "$m") s  (rounds: $(list_rounds "${mi[@]}"))"
		awk -v s="$s" -v m="$m" 'BEGIN {printf "ratio with mimalloc/without %.2f\n", m / s}'
	fi
}

registry() {
	local dir=$build/sarnic_registry_data n
	mkdir -p "$dir"
	cd "$dir"
	for n in 10000 100000; do
		[ -f "t$n.flt" ] || "$generator" -t "$n" "t$n.flt"
		run_done "$sarnic" "t$n.flt" -s "-o$n.lst"
	done
	echo "== registry: $(du -m t100000.flt | cut -f1) MB for 100,000 textures"
	declare -A times
	local i kind
	for ((i = 0; i < rounds; i++)); do
		for n in 10000 100000; do
			times[single$n]+="$(time_ns "$sarnic" "t$n.flt" -s "-o$n.lst") "
			cp "$n.lst" "insert$n.lst"
			times[insert$n]+="$(time_ns "$sarnic" "t$n.flt" -s "-oinsert$n.lst" -i) "
			cmp -s "$n.lst" "insert$n.lst" || { echo "insert run changed the list" >&2; exit 1; }
			if [ -n "$mimalloc" ]; then
				times[mimalloc$n]+="$(time_ns with_mimalloc "$sarnic" "t$n.flt" -s "-o$n.lst") "
			fi
		done
	done
	local plain=
	for kind in single insert mimalloc; do
		[ -n "${times[${kind}10000]:-}" ] || continue
		local small large
		# shellcheck disable=SC2086
		small=$(median ${times[${kind}10000]})
		# shellcheck disable=SC2086
		large=$(median ${times[${kind}100000]})
		awk -v k="$kind" -v a="$small" -v b="$large" 'BEGIN {
			g = (b / 100000) / (a / 10000)
			printf "%-8s 10,000: %.3f s (%.2f us each)  100,000: %.3f s (%.2f us each)  growth %.2f",
			       k, a / 1e9, a / 1e4 / 1e3, b / 1e9, b / 1e5 / 1e3, g
			if (k != "mimalloc")
				printf " (goal: at most 1.5) %s", (g <= 1.5 ? "met" : "MISSED")
			printf "\n"
		}'
		[ "$kind" = single ] && plain=$large
		[ "$kind" = mimalloc ] && awk -v m="$large" -v p="$plain" \
			'BEGIN {printf "(mimalloc: single-file runs with it preloaded; at 100,000 %.2f times the time without)\n", m / p}'
	done
}

case $which in
scan) scan ;;
registry) registry ;;
all) registry; scan ;;
*) echo "usage: run.sh <build folder> [rounds] [scan|registry|all]" >&2; exit 2 ;;
esac
