#!/usr/bin/env bash
# The textured sample on screen: its texture's colours show; after T only
# the lit white material does; after W only outlines are left.
source "$(dirname "$0")/harness.sh"

start_xvfb 24
start_gyrel sample "$samples/cube.tvk" "$samples/cube.png"
await_window
await_frames 3

# The screen's counts, kept in lit and coloured.
measure() {
	read -r _ lit _ coloured < <(shot "$1")
}

measure textured
((coloured > 2000)) || fail "texture colours not on screen: lit $lit coloured $coloured"
filled=$lit
echo "textured: lit $lit coloured $coloured"

xdotool key t
untextured() {
	measure untextured
	((coloured < 20 && lit > 2000))
}
poll 20 untextured || fail "after T: lit $lit coloured $coloured"
echo "after T: lit $lit coloured $coloured"

xdotool key w
outlined() {
	measure outlined
	((lit > 200 && lit * 4 < filled))
}
poll 20 outlined || fail "after W: lit $lit of $filled filled"
echo "after W: lit $lit"

xdotool key Escape
finish_gyrel sample
expect_status sample 0
echo "screenshot: ok"
