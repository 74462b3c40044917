#!/usr/bin/env bash
# tvkshot's picture against gyrel's screen at the same frame of the spin.
#   same_picture.sh GYREL VIEWER-HELPERS VIEWER-SOURCE SAMPLES TVKSHOT HELPERS
# gyrel is stopped while it sleeps between two frames, the screen is read,
# and a SIGTERM ends the run before it draws another frame (the tracer
# writes out the calls and then lets the signal end gyrel): the number of
# frames in the recorded calls is then the frame on the screen.
tvkshot=$5
tvkshot_helpers=$6
tvkshot_source=$(cd "$(dirname "$0")" && pwd)
source "$3/harness.sh" "$1" "$2" "$3" "$4"

# Pixels that may differ, and by how much in any one channel, between the
# two pictures. On the classic library they agree to the pixel. On the
# layer a few pixels of a textured frame (up to 7 of 307200 in the runs
# measured) come out one level apart, while untextured models agree to the
# pixel there too. The layer's display format has the same masks; its own
# conversion of the image (SDL2's) is the one step that differs, most
# likely in the unused fourth byte, which reaches the texture's alpha.
if [ -n "$layer" ]; then
	max_differing=${MAX_DIFFERING:-16}
	max_largest=${MAX_LARGEST:-1}
else
	max_differing=${MAX_DIFFERING:-0}
	max_largest=${MAX_LARGEST:-0}
fi

# tvkshot without a display; in the sanitizer build, OSMesa's own blocks
# are not counted as leaks of tvkshot's.
draw_shot() {
	env -u DISPLAY LSAN_OPTIONS=suppressions=$tvkshot_source/lsan.supp:print_suppressions=0 \
		"$tvkshot" "$@"
}

sleeping() {	# PID: stopped inside a sleep system call
	local nr
	read -r nr _ <"/proc/$1/task/$1/syscall" || return 1
	[ "$nr" = 35 ] || [ "$nr" = 230 ]
}

# Stops gyrel between two frames: in its sleep after a swap.
stop_between_frames() {
	local attempt
	for attempt in 1 2 3 4 5 6 7 8 9 10; do
		await_frames 1
		kill -STOP "$gyrel_pid"
		poll 5 stopped || fail "gyrel did not stop"
		sleeping "$gyrel_pid" && return 0
		kill -CONT "$gyrel_pid"
	done
	fail "gyrel was never caught between two frames"
}

stopped() {
	[[ $(ps -o stat= -p "$gyrel_pid") == T* ]]
}

# compare NAME MODEL [TEXTURE...]: the screen at some frame against
# tvkshot's picture of that frame.
compare() {
	local name=$1 frame
	shift
	start_gyrel "$name" "$@"
	await_window
	await_frames 2
	stop_between_frames
	# The X server draws what the swap sent while gyrel stands still.
	sleep 0.5
	import -window root -depth 8 "$work/$name.screen.ppm"
	kill -TERM "$gyrel_pid"
	kill -CONT "$gyrel_pid"
	finish_gyrel "$name"
	frame=$(calls "$name" | sed -n '/^glEndList(/,$p' | grep -c '^glCallList(') || true
	((frame >= 2)) || fail "$name: only $frame frames recorded"

	draw_shot -f "$frame" "$1" "$work/$name.png" "${@:2}" \
		2>"$work/$name.shot.err" || fail "$name: tvkshot: $(cat "$work/$name.shot.err")"
	convert "$work/$name.png" -depth 8 "$work/$name.shot.ppm"
	read -r _ differing _ largest < <("$tvkshot_helpers/picture_diff" \
		"$work/$name.screen.ppm" "$work/$name.shot.ppm")
	echo "$name, frame $frame: differing $differing largest $largest"
	((differing <= max_differing && largest <= max_largest)) ||
		fail "$name, frame $frame: $differing pixels differ, by up to $largest"
	# The comparison sees the spin: the frame before is farther off.
	draw_shot -f $((frame - 1)) "$1" "$work/$name.before.png" "${@:2}"
	convert "$work/$name.before.png" -depth 8 "$work/$name.before.ppm"
	read -r _ before _ _ < <("$tvkshot_helpers/picture_diff" \
		"$work/$name.screen.ppm" "$work/$name.before.ppm")
	((before > differing && before > max_differing)) ||
		fail "$name: frame $((frame - 1)) is as close as frame $frame ($before pixels differ)"
}

start_xvfb 24
"$2/gyrel_fixtures" "$work" cube
compare textured "$samples/cube.tvk" "$samples/cube.png"
compare sphere "$samples/sphere.tvk"
compare fixture "$work/cube.tvk"
echo "same_picture: ok"
