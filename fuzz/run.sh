#!/usr/bin/env bash
# The fuzz campaign: every libFuzzer target of a sanitizer build, one after
# the other, for a chosen time each.
#
#   fuzz/run.sh BUILD-DIR [SECONDS [UNIT...]]   fuzz (default 1800 s per unit)
#   fuzz/run.sh BUILD-DIR seeds [UNIT...]       minimise the committed seeds
#
# BUILD-DIR is a clang build with TVK_SANITIZE=ON; the targets are built
# first. Each unit starts from its committed seeds (fuzz/corpus/UNIT), the
# regression inputs (fuzz/regressions/UNIT) and what earlier campaigns in
# the same build found (BUILD-DIR/fuzz-campaign/UNIT/corpus), with its
# dictionary (fuzz/dict/UNIT.dict) when there is one. Inputs may be long
# enough (up to 1 MiB for the loader) to reach faults that only long files
# show, and memory is limited tightly enough that an input of hundreds of
# kilobytes which makes the code take gigabytes is a finding (the loader's
# target also holds its allocations against the input's size).
#
# A run goes on after a finding. Every input that crashed, leaked, ran out
# of memory or took too long is copied to fuzz/regressions/UNIT, which the
# tests replay (fuzz.UNIT.regressions): commit it with its fix. The run
# prints per unit its executions, coverage (edges), features, corpus size
# and findings, also kept in BUILD-DIR/fuzz-campaign/summary.txt, and exits
# with 1 when anything was found.
#
# "seeds" replaces each committed seed folder with the smallest set of its
# inputs and the campaign's corpus that covers all their features (libFuzzer's
# -merge=1), inputs cut to 8 KiB, so the seeds stay small while taking in
# what campaigns reach.
# Inputs that fail are left out; those are the regression inputs' business.
#
# Memory limits are the build's (TVK_FUZZ_RSS_LIMIT_MB, 512, and
# TVK_FUZZ_MALLOC_LIMIT_MB, 64, in CMakeCache.txt), which the tests use too;
# FUZZ_RSS_LIMIT_MB and FUZZ_MALLOC_LIMIT_MB override them, and FUZZ_TIMEOUT
# (10) is the seconds one input may take.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
all_units=(tvk_read tvk_dump flt_records texture_list model_list)
timeout=${FUZZ_TIMEOUT:-10}

usage() {
	echo "usage: $0 BUILD-DIR [SECONDS [UNIT...]] | BUILD-DIR seeds [UNIT...]" >&2
	echo "units: ${all_units[*]}" >&2
	exit 2
}

[ $# -ge 1 ] && [ -f "$1/CMakeCache.txt" ] || usage
build=$(cd "$1" && pwd)
shift
grep -q '^TVK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" ||
	{ echo "$build is not a sanitizer build (TVK_SANITIZE=ON)" >&2; exit 2; }
# The build's own limits, those of its tests, unless the environment says.
cached() {
	sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
rss_limit=${FUZZ_RSS_LIMIT_MB:-$(cached TVK_FUZZ_RSS_LIMIT_MB)}
malloc_limit=${FUZZ_MALLOC_LIMIT_MB:-$(cached TVK_FUZZ_MALLOC_LIMIT_MB)}
[ -n "$rss_limit" ] && [ -n "$malloc_limit" ] ||
	{ echo "$build has no fuzz limits; configure it again" >&2; exit 2; }
mode=fuzz seconds=1800
if [ "${1:-}" = seeds ]; then
	mode=seeds
	shift
elif [ $# -ge 1 ]; then
	[[ $1 =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ] || usage
	seconds=$1
	shift
fi
units=("$@")
[ ${#units[@]} -gt 0 ] || units=("${all_units[@]}")
for unit in "${units[@]}"; do
	[[ " ${all_units[*]} " == *" $unit "* ]] || usage
done

# The longest input per unit: the loader's faults can need files of
# hundreds of kilobytes; tvkdump reads 140 bytes.
max_len() {
	case $1 in
	tvk_read) echo 1048576 ;;
	flt_records) echo 262144 ;;
	tvk_dump) echo 140 ;;
	*) echo 65536 ;;
	esac
}

# Committed seeds are cut to 8 KiB, which keeps the folders small; the
# campaign's own corpus grows them again.
seed_max_len=8192

# Sarnic's core prints as it goes; its standard output is closed.
quiet() {
	case $1 in
	flt_records | texture_list | model_list) echo -close_fd_mask=1 ;;
	esac
}

# The folders a unit's inputs come from, those that exist.
sources() {
	local d
	for d in "$here/corpus/$1" "$here/regressions/$1"; do
		[ -d "$d" ] && echo "$d"
	done
	return 0
}

fuzzer_of() {
	local path
	cmake --build "$build" --target "fuzz_$1" >/dev/null
	path=$(find "$build/tests" -type f -name "fuzz_$1" -perm -u+x | head -n 1)
	[ -n "$path" ] || { echo "fuzz_$1 not found in $build" >&2; exit 2; }
	echo "$path"
}

# fuzz_unit UNIT: one unit's run; appends its line to the summary.
fuzz_unit() {
	local unit=$1 fuzzer work args stats found=0 f kept
	fuzzer=$(fuzzer_of "$unit")
	work=$build/fuzz-campaign/$unit
	rm -rf "$work/artifacts"
	mkdir -p "$work/corpus" "$work/artifacts"
	args=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1
		-max_total_time="$seconds" -rss_limit_mb="$rss_limit"
		-malloc_limit_mb="$malloc_limit" -timeout="$timeout"
		-max_len="$(max_len "$unit")" -artifact_prefix="$work/artifacts/" $(quiet "$unit"))
	[ -f "$here/dict/$unit.dict" ] && args+=(-dict="$here/dict/$unit.dict")
	echo "$unit: fuzzing for $seconds s, log in $work/log"
	mapfile -t dirs < <(sources "$unit")
	# libFuzzer's own status only tells whether it could run at all; the
	# findings are the files it left.
	"$fuzzer" "${args[@]}" "$work/corpus" "${dirs[@]}" >"$work/log" 2>&1 ||
		{ tail -n 20 "$work/log" >&2; echo "$unit: libFuzzer failed" >&2; exit 1; }
	mkdir -p "$here/regressions/$unit"
	for f in "$work/artifacts"/*; do
		[ -f "$f" ] || continue
		case ${f##*/} in crash-* | leak-* | oom-* | timeout-*) ;; *) continue ;; esac
		found=$((found + 1))
		kept=$here/regressions/$unit/${f##*/}
		[ -e "$kept" ] || cp "$f" "$kept"
		echo "$unit: finding kept as ${kept#"$here/../"}"
	done
	# The last status line: "#EXECS: cov: N ft: N corp: N exec/s N ...".
	stats=$(grep -E '^#[0-9]+: cov: ' "$work/log" | tail -n 1 |
		sed -E 's/^#([0-9]+): cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3 \4/')
	[ -n "$stats" ] || stats="? ? ? ?"
	printf '%-13s %8s %11s %9s %9s %7s %9s\n' "$unit" "$seconds" $stats "$found" >>"$summary"
	[ "$found" -eq 0 ]
}

# seeds_unit UNIT: the committed seeds become the smallest covering set.
seeds_unit() {
	local unit=$1 fuzzer work fresh
	fuzzer=$(fuzzer_of "$unit")
	work=$build/fuzz-campaign/$unit
	fresh=$build/fuzz-campaign/$unit.seeds
	rm -rf "$fresh"
	mkdir -p "$fresh" "$work/corpus"
	dirs=()
	[ -d "$here/corpus/$unit" ] && dirs+=("$here/corpus/$unit")
	"$fuzzer" -merge=1 -rss_limit_mb="$rss_limit" -malloc_limit_mb="$malloc_limit" \
		-timeout="$timeout" -max_len="$seed_max_len" $(quiet "$unit") \
		"$fresh" "${dirs[@]}" "$work/corpus" >"$work/merge.log" 2>&1 ||
		{ tail -n 20 "$work/merge.log" >&2; echo "$unit: merge failed" >&2; exit 1; }
	rm -rf "$here/corpus/$unit"
	mkdir -p "$here/corpus"
	mv "$fresh" "$here/corpus/$unit"
	echo "$unit: $(find "$here/corpus/$unit" -type f | wc -l) seeds," \
		"$(du -sk "$here/corpus/$unit" | cut -f1) KiB"
}

if [ "$mode" = seeds ]; then
	for unit in "${units[@]}"; do seeds_unit "$unit"; done
	exit 0
fi

summary=$build/fuzz-campaign/summary.txt
mkdir -p "$build/fuzz-campaign"
printf '%-13s %8s %11s %9s %9s %7s %9s\n' unit seconds executions coverage features \
	corpus findings >"$summary"
status=0
for unit in "${units[@]}"; do
	fuzz_unit "$unit" || status=1
done
echo "limits: -rss_limit_mb=$rss_limit -malloc_limit_mb=$malloc_limit -timeout=$timeout" >>"$summary"
cat "$summary"
exit "$status"
