#!/usr/bin/env bash
# Times Sarnic in list mode over about 300 MB of OpenFlight data against cat
# of the same files, with the page cache warm, rounds interleaved so both
# see the same machine load. Prints the medians and the ratio.
#
# Usage: bench/sarnic/run.sh <build folder> [rounds]
set -euo pipefail
build=$(cd "${1:?usage: run.sh <build folder> [rounds]}" && pwd)
rounds=${2:-5}
sarnic=$build/texture_tool/Sarnic
data=$build/sarnic_bench_data

cmake --build "$build" --target make_flt_bench Sarnic -j 2 >/dev/null
if [ ! -f "$data/models.lst" ]; then
	echo "generating benchmark data in $data"
	mkdir -p "$data"
	"$build/bench/sarnic/make_flt_bench" "$data"
fi
cd "$data"
files=(bench*_lod*.flt)
echo "${#files[@]} level files, $(du -cm "${files[@]}" | tail -1 | cut -f1) MB"

now() { date +%s%N; }
time_cat() {
	local s e
	s=$(now)
	cat "${files[@]}" >/dev/null
	e=$(now)
	echo $((e - s))
}
time_sarnic() {
	local s e
	s=$(now)
	"$sarnic" models.lst -obench.lst >/dev/null
	e=$(now)
	echo $((e - s))
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { awk -v ns="$1" 'BEGIN {printf "%.3f", ns / 1e9}'; }

# Warm the page cache and check that the run completes.
cat "${files[@]}" >/dev/null
"$sarnic" models.lst -obench.lst | tail -1 | grep -qx Done || { echo "Sarnic failed" >&2; exit 1; }

cats=()
runs=()
for ((i = 0; i < rounds; i++)); do
	cats+=("$(time_cat)")
	runs+=("$(time_sarnic)")
done
c=$(median "${cats[@]}")
s=$(median "${runs[@]}")
echo "cat    median $(seconds "$c") s  (rounds: $(for t in "${cats[@]}"; do seconds "$t"; echo -n ' '; done))"
echo "Sarnic median $(seconds "$s") s  (rounds: $(for t in "${runs[@]}"; do seconds "$t"; echo -n ' '; done))"
awk -v s="$s" -v c="$c" 'BEGIN {r = s / c; printf "ratio Sarnic/cat %.2f (goal: at most 6) %s\n", r, (r <= 6 ? "met" : "MISSED")}'
