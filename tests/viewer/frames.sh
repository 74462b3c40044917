#!/usr/bin/env bash
# Every frame of a run long enough to pass the wrap of the angles: one
# degree further per frame about x, one ahead about y, both modulo 360.
source "$(dirname "$0")/harness.sh"

"$helpers/gyrel_fixtures" "$work" cube
start_xvfb 24
start_gyrel run "$work/cube.tvk"
await_window
await_frames 365
xdotool key Escape
finish_gyrel run
expect_status run 0

calls run | sed -n '/^glEndList(/,$p' | sed '1d' >"$work/got"
frames=$(grep -c '^glCallList(' "$work/got")
((frames >= 362)) || fail "only $frames frames recorded"

# Frame k is drawn at k mod 360 about x and (k + 1) mod 360 about y, with the
# model one radius (3) in front of the eye; the run ends with the teardown.
for ((k = 1; k <= frames; k++)); do
	cat <<END
glLoadIdentity()
glTranslatef(x = 0, y = 0, z = -3)
glRotatef(angle = $((k % 360)), x = 1, y = 0, z = 0)
glRotatef(angle = $(((k + 1) % 360)), x = 0, y = 1, z = 0)
glRotatef(angle = 180, x = 0, y = 0, z = 1)
glClear(mask = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)
glCallList(list = 1)
glXSwapBuffers
END
done >"$work/want"
printf '%s\n' 'glDeleteLists(list = 1, range = 1)' 'glDeleteTextures(n = 0, textures = NULL)' >>"$work/want"
expect_same "frames" "$work/want" "$work/got"

# The wrap itself, spelled out: frames 359, 360 and 361.
grep '^glRotatef' "$work/got" | sed -n '1075,1083p' | grep -v 'angle = 180' |
	sed 's/glRotatef(angle = \([0-9]*\), x = \(.\), .*/\1 \2/' | paste -sd ' ' >"$work/wrap"
[ "$(cat "$work/wrap")" = '359 1 0 0 0 1 1 0 1 1 2 0' ] || fail "wrap: $(cat "$work/wrap")"

echo "frames: ok ($frames frames)"
