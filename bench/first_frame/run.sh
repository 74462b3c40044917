#!/usr/bin/env bash
# Time to the first frame: gyrel on the 1,000,000-quad grid of
# bench/model_load (with the sample texture, which every polygon of the
# grid names) against osgviewer on the same mesh as binary PLY in a
# 640x480 window, both under Xvfb with Mesa's software OpenGL, interleaved
# round by round. Prints the medians, their ratio, both programs' peak
# resident memory at the first frame and gyrel's breakdown.
# usage: bench/first_frame/run.sh [build-folder] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../median.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
gyrel=$build/viewer/gyrel
clock=$build/bench/first_frame/libframe_clock.so
run=$build/bench/first_frame/first_frame_run
texture=$here/../../samples/cube.png
data=$build/bench/model_load/data
mkdir -p "$data"
if [ ! -s "$data/mesh.tvk" ] || [ ! -s "$data/mesh.ply" ]; then
	echo "generating the mesh in $data"
	"$build/bench/model_load/model_load_gen" "$data"
fi
out=$build/bench/first_frame/results
mkdir -p "$out"

# An X server of our own, ended by its PID.
xvfb_pid=
cleanup() {
	if [ -n "$xvfb_pid" ]; then
		kill "$xvfb_pid" 2>/dev/null || true
		wait "$xvfb_pid" 2>/dev/null || true
	fi
}
trap cleanup EXIT
number_file=$(mktemp "$out/display.XXXXXX")
Xvfb ":$((300 + RANDOM % 3000))" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
	3>"$number_file" 2>"$out/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
	read -r number <"$number_file" && break
	sleep 0.1
done
[ -n "${number:-}" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number LIBGL_ALWAYS_SOFTWARE=1

cat "$data/mesh.tvk" "$data/mesh.ply" >/dev/null

# first_frame NAME PROGRAM ARGS...: one run; appends "runner-line clock-line".
first_frame() {
	local name=$1 line moments
	shift
	rm -f "$out/clock"
	line=$("$run" env LD_PRELOAD="$clock" FRAME_CLOCK_OUT="$out/clock" "$@")
	moments=$(cat "$out/clock" 2>/dev/null || true)
	[ -n "$moments" ] || { echo "$name: no first frame ($line)" >&2; exit 1; }
	echo "$line $moments" >>"$out/$name.txt"
}

: >"$out/gyrel.txt"
: >"$out/osgviewer.txt"
for ((r = 1; r <= rounds; r++)); do
	first_frame gyrel "$gyrel" "$data/mesh.tvk" "$texture"
	first_frame osgviewer osgviewer --window 0 0 640 480 "$data/mesh.ply"
done

# Runner: start wall cpu peak status; clock: name value pairs from field 6.
# median() sorts its array, so t[1] and t[n] are then the least and most.
awk -v rounds="$rounds" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" "$median_awk"'
{
	prog = FILENAME ~ /gyrel/ ? "g" : "o"
	n[prog]++
	k = n[prog]
	for (i = 6; i < NF; i += 2) m[$i] = $(i + 1)
	total[prog, k] = m["first_swap_done"] - $1
	peak[prog, k] = $4 / 1024
	drawn[prog, k] = m["drawn"]
	cpu[prog, k] = $3
	if (prog == "g") {
		part["load", k] = m["sdl_init"] - $1
		part["window", k] = m["set_video_mode_done"] - m["sdl_init"]
		part["textures", k] = m["new_list"] - m["set_video_mode_done"]
		part["compile", k] = m["end_list_done"] - m["new_list"]
		part["free", k] = m["call_list"] - m["end_list_done"]
		part["draw", k] = m["first_swap_done"] - m["call_list"]
	}
}
END {
	for (p in n) {
		for (k = 1; k <= n[p]; k++) { t[k] = cpu[p, k]; d[k] = drawn[p, k] }
		mcpu[p] = median(t, n[p]); mdrawn[p] = median(d, n[p])
		for (k = 1; k <= n[p]; k++) { t[k] = total[p, k]; q[k] = peak[p, k] }
		med[p] = median(t, n[p]); mpeak[p] = median(q, n[p])
		lo[p] = t[1]; hi[p] = t[n[p]]
	}
	printf "first frame of the 1,000,000-quad grid, medians of %d interleaved rounds; load average %s\n", rounds, load
	printf "%-26s %8s %8s %8s %8s %10s %8s\n", "seconds to the first frame", "median", "min", "max", "cpu s", "peak MiB", "drawn"
	printf "%-26s %8.3f %8.3f %8.3f %8.3f %10.1f %8d\n", "gyrel (tvk + texture)", med["g"], lo["g"], hi["g"], mcpu["g"], mpeak["g"], mdrawn["g"]
	printf "%-26s %8.3f %8.3f %8.3f %8.3f %10.1f %8d\n", "osgviewer (binary PLY)", med["o"], lo["o"], hi["o"], mcpu["o"], mpeak["o"], mdrawn["o"]
	printf "%-26s %8.2f (goal <= 1.00); cpu %.2f\n", "ratio gyrel/osgviewer", med["g"] / med["o"], mcpu["g"] / mcpu["o"]
	printf "%-26s %8.2f (goal <= 1.00)\n", "ratio of peak memory", mpeak["g"] / mpeak["o"]
	print "gyrel breakdown (medians, seconds):"
	split("load window textures compile free draw", parts, " ")
	desc["load"] = "start to SDL_Init: exec, tvk_read"
	desc["window"] = "SDL_Init + SDL_SetVideoMode (window, context)"
	desc["textures"] = "projection, state, texture upload"
	desc["compile"] = "display-list compile (glNewList..glEndList)"
	desc["free"] = "tvk_free and the first frame set-up"
	desc["draw"] = "first glCallList, swap"
	for (i = 1; i <= 6; i++) {
		for (k = 1; k <= n["g"]; k++) t[k] = part[parts[i], k]
		printf "  %-9s %8.3f  %s\n", parts[i], median(t, n["g"]), desc[parts[i]]
	}
}' "$out/gyrel.txt" "$out/osgviewer.txt"
