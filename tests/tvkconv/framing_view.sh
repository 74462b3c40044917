#!/usr/bin/env bash
# Models converted by tvkconv as gyrel shows them as they turn: the default
# radius keeps the whole model in the window and lets it fill a good part
# of it; a model reaching as far as tvkconv allows without a note still
# shows, and one far beyond shows once -c has centred it.
# Called as: SCRIPT GYREL VIEWER-HELPER-DIR VIEWER-SOURCE-DIR SAMPLES-DIR TVKCONV
tvkconv=$5
source "$3/harness.sh"

start_xvfb 24

# cube HALF CENTRE-X: an OBJ cube of that half-size, centred on the x axis.
cube() {
	awk -v h="$1" -v cx="$2" 'BEGIN {
		for (i = 0; i < 8; i++)
			printf "v %.9g %.9g %.9g\n", cx + (i % 2 ? h : -h), (int(i / 2) % 2 ? h : -h), (int(i / 4) ? h : -h)
		print "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6"
	}'
}

# extent NAME: the lit part of the last shot as "WIDTH HEIGHT X Y".
extent() {
	convert "$work/$1.ppm" -fuzz 10% -trim -format '%w %h %X %Y\n' info: | tr -d '+'
}

# turn NAME TVK-ARGS...: shots of 8 moments of the turn, 15 frames apart;
# sets tallest (the largest height of the lit part) and least (the fewest
# lit pixels), and fails when the model touches the window's edge.
turn() {
	local name=$1 k lit w h x y
	shift
	start_gyrel "$name" "$@"
	await_window
	tallest=0 least=640*480
	for k in 1 2 3 4 5 6 7 8; do
		await_frames 15
		read -r _ lit _ _ < <(shot "$name")
		((lit < least)) && least=$lit
		((lit > 0)) || continue
		read -r w h x y < <(extent "$name")
		((x > 0 && y > 0 && x + w < 640 && y + h < 480)) ||
			fail "$name: shot $k touches the window's edge: ${w}x$h at $x,$y"
		((h > tallest)) && tallest=$h
	done
	quit_gyrel "$name"
}

# A cube of side 20 about the origin: with a radius of twice its farthest
# corner it stood at most 233 pixels tall; framed, about 350.
cube 10 0 >"$work/cube.obj"
"$tvkconv" "$work/cube.obj" "$work/cube.tvk" || fail "cube: tvkconv failed"
turn cube "$work/cube.tvk"
((tallest >= 264)) || fail "cube: at most $tallest pixels tall, less than 55% of the window"
echo "cube: up to $tallest pixels tall"

# Reaching just short of 1e7 from the origin, the most that converts
# without a note.
cube 1200000 8600000 >"$work/far.obj"
err=$("$tvkconv" "$work/far.obj" "$work/far.tvk" 2>&1) || fail "far: tvkconv failed: $err"
[ -z "$err" ] || fail "far: a note where none was expected: $err"
turn far "$work/far.tvk"
((least > 300)) || fail "far: the model drops out of view: $least pixels lit"
echo "far: at least $least pixels lit"

# Three times as far, where the window stays blank, centred.
cube 3600000 25800000 >"$work/farther.obj"
"$tvkconv" -c "$work/farther.obj" "$work/farther.tvk" 2>/dev/null || fail "farther: tvkconv failed"
turn farther "$work/farther.tvk"
((least > 300 && tallest >= 264)) ||
	fail "farther: centred, at least $least pixels lit and $tallest tall"
echo "farther, centred: at least $least pixels lit, up to $tallest tall"
echo "framing: ok"
