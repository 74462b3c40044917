# Shared by the gyrel test scripts: an Xvfb of their own, gyrel started
# under apitrace, its window, keys, screenshots and the recorded calls.
# Every process started here is ended by PID when the script exits.
#
# The scripts are called as: SCRIPT GYREL HELPER-DIR SOURCE-DIR SAMPLES-DIR
set -euo pipefail

gyrel=$1
helpers=$2
here=$3
samples=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/gyrel-test.XXXXXX")
owned=()

cleanup() {
	local i
	for ((i = ${#owned[@]} - 1; i >= 0; i--)); do
		kill "${owned[i]}" 2>/dev/null || true
		wait "${owned[i]}" 2>/dev/null || true
	done
	[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Mesa's software renderer gives every run the same pixels. The sanitized
# build runs under apitrace's preloaded wrapper, which comes before the
# sanitizer runtime; leaks inside the X, GL and SDL libraries are theirs.
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0
# Mesa unloads its driver when SDL closes the display, before the leak check
# at exit; what the driver still held then looks leaked and cannot even be
# named. Preloading the driver keeps it, and what it holds, in place.
dri_driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
unset DISPLAY
# SDL2 looks for a Wayland display too, and complains on standard error when
# it finds no runtime folder to look in.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

fail() {
	local f
	echo "FAIL: $*" >&2
	# What gyrel said, for a failure that only shows once in a while.
	for f in "$work"/*.err; do
		[ -s "$f" ] && { echo "--- ${f##*/}:" >&2; tail -n 20 "$f" >&2; }
	done
	exit 1
}

# GYREL_SDL_LAYER, when set, is the folder of SDL 1.2 as a layer over SDL2
# (libsdl1.2-compat), installed beside the classic library: gyrel then runs
# on the layer, found first through its library path.
layer=${GYREL_SDL_LAYER:-}
library_path=${LD_LIBRARY_PATH:-}
if [ -n "$layer" ]; then
	# Skipped, visibly, where the layer is not installed (a package build
	# without it); the README's test command installs it.
	if [ ! -e "$layer/libSDL-1.2.so.0" ]; then
		echo "SKIP: SDL 1.2 as a layer over SDL2 is not installed (Debian package libsdl1.2-compat)"
		exit 77
	fi
	library_path=$layer${library_path:+:$library_path}
	# ldd's whole output first: grep -q would stop reading early, and
	# pipefail would then count ldd's broken pipe as a failure.
	libraries=$(LD_LIBRARY_PATH=$library_path ldd "$gyrel")
	grep -qF "$layer/libSDL-1.2.so.0" <<<"$libraries" ||
		fail "gyrel does not load the layer from $layer: $libraries"
fi

# Polls a command until it succeeds, for at most $1 seconds.
poll() {
	local limit=$1 start=$SECONDS
	shift
	until "$@"; do
		((SECONDS - start < limit)) || return 1
		sleep 0.1
	done
}

# start_xvfb DEPTH [Xvfb options...]: a server on a free display; sets DISPLAY.
# The display number is drawn at random from a range of its own rather than
# left to Xvfb: a number freed a moment ago can still lose its socket to
# the server that is shutting down on it. Without -noreset the server resets
# when its last client leaves, and the next run's connection can fall into
# that reset.
start_xvfb() {
	local depth=$1 attempt number file pid start=$SECONDS
	shift
	for attempt in 1 2 3 4 5 6 7 8; do
		number=$((300 + RANDOM % 3000))
		file=$(mktemp "$work/display.XXXXXX")
		Xvfb ":$number" -displayfd 3 -screen 0 "640x480x$depth" -nolisten tcp -noreset "$@" \
			3>"$file" 2>>"$work/xvfb.log" &
		pid=$!
		# Ready once it has written its number; gone when the display is taken.
		until read -r _ <"$file" || ended "$pid"; do
			((SECONDS - start < 30)) || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
			sleep 0.1
		done
		if ! ended "$pid"; then
			owned+=("$pid")
			export DISPLAY=:$number
			return 0
		fi
		wait "$pid" || true
	done
	fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# start_gyrel NAME ARGS...: gyrel under apitrace in the background; its
# output goes to $work/NAME.{out,err,trace}. Sets tracer_pid; gyrel's own
# PID (gyrel_pid) is looked up once its window is there.
start_gyrel() {
	local name=$1
	shift
	LD_LIBRARY_PATH=$library_path LD_PRELOAD=$dri_driver apitrace trace -o "$work/$name.trace" "$gyrel" "$@" \
		>"$work/$name.out" 2>"$work/$name.err" &
	tracer_pid=$!
	owned+=("$tracer_pid")
	gyrel_pid=
}

find_gyrel() {
	gyrel_pid=$(ps -o pid= --ppid "$tracer_pid" | tr -d ' ' | head -n 1)
	[ -n "$gyrel_pid" ]
}

ended() {	# PID: gone, or a zombie waiting to be collected
	local state
	state=$(ps -o stat= -p "$1" || true)
	[ -z "$state" ] || [[ $state == Z* ]]
}

# SDL replaces its inner window while it sets up OpenGL, and a search that
# walks the window tree at that moment dies of a BadWindow error; such a
# search is simply tried again.
find_window() {
	window=$(xdotool search --onlyvisible --class gyrel 2>/dev/null | head -n 1) || true
	[ -n "$window" ]
}

focus_window() {
	timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
}

# Waits for gyrel's window to be shown, gives it the keyboard and sets window.
await_window() {
	poll 60 find_window || fail "no gyrel window appeared: $(cat "$work"/*.err)"
	poll 20 find_gyrel || fail "gyrel's process not found"
	owned+=("$gyrel_pid")
	poll 20 focus_window || fail "gyrel's window did not take the keyboard"
}

# await_frames N: at least N more frames have been drawn.
await_frames() {
	"$helpers/await_frames" "$gyrel_pid" "$1" 280 || fail "gyrel stopped drawing"
}

# finish_gyrel NAME: waits for gyrel to end; sets status.
finish_gyrel() {
	status=0
	wait "$tracer_pid" || status=$?
}

# run_gyrel NAME ARGS...: a run that is expected to end by itself.
run_gyrel() {
	start_gyrel "$@"
	poll 60 ended "$tracer_pid" || fail "$1: gyrel did not end by itself"
	finish_gyrel "$1"
}

# calls NAME: the recorded OpenGL calls, one per line, without call numbers,
# the calls apitrace adds of its own accord and SDL's GLX set-up; a swap is
# the bare word glXSwapBuffers. On the layer, the calls the layer makes
# itself are left out too.
calls() {
	apitrace dump --color=never --call-nos=no "$work/$1.trace" |
		grep -E '^(gl[A-WYZ]\w*|glXSwapBuffers)\(' | grep -v '// fake$' |
		sed 's/^glXSwapBuffers(.*/glXSwapBuffers/' |
		if [ -n "$layer" ]; then without_layer_calls; else cat; fi
}

# The layer draws the program's frames into a framebuffer object of its own
# and copies that to the window at each swap. It sets the object up before
# the program can make a call (there is no context before SDL_SetVideoMode
# returns), ending with a clear of it; every call up to that clear is the
# layer's. Each swap is wrapped in the exact calls of layer_swap.calls,
# which shrink back to the swap. Anything else is kept, so calls that differ
# from these still show in the comparisons.
without_layer_calls() {
	awk -v swap_file="$here/layer_swap.calls" '
	BEGIN {
		while ((getline line < swap_file) > 0)
			swap[++swap_len] = line
	}
	function flush(   i) {
		for (i = 1; i <= held; i++)
			print held_line[i]
		held = 0
	}
	!set_up {
		start[++start_len] = $0
		if (/^glCheckFramebufferStatus\(/)
			checked = 1
		else if (checked && /^glClear\(/)
			set_up = 1
		next
	}
	{
		held_line[++held] = $0
		if ($0 != swap[held]) {
			held--
			flush()
			if ($0 == swap[1])
				held_line[held = 1] = $0
			else
				print
		} else if (held == swap_len) {
			print "glXSwapBuffers"
			held = 0
		}
	}
	END {
		if (!set_up)
			for (i = 1; i <= start_len; i++)
				print start[i]
		flush()
	}'
}

# display_list NAME: the calls compiled into the display list.
display_list() {
	calls "$1" | sed -n '/^glNewList(/,/^glEndList(/p'
}

# shot NAME: counts of the screen's pixels ("lit N coloured N").
shot() {
	import -window root -depth 8 "$work/$1.ppm"
	"$helpers/shot_stats" "$work/$1.ppm"
}

# expect_same WHAT EXPECTED-FILE ACTUAL-FILE
expect_same() {
	diff -u "$2" "$3" >&2 || fail "$1 differs from what was expected"
}

expect_status() {	# NAME WANT
	[ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2; stderr: $(cat "$work/$1.err")"
}

# messages NAME: what gyrel wrote on standard error, without apitrace's notes.
messages() {
	grep -v '^apitrace: ' "$work/$1.err" || true
}

# quit_gyrel NAME: Esc once the window shows frames; the run must end with 0.
quit_gyrel() {
	await_frames 2
	xdotool key Escape
	finish_gyrel "$1"
	expect_status "$1" 0
}
