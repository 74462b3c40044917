#!/usr/bin/env bash
# T, L and W as the user presses them, mouse input that changes nothing,
# and the two ways out: Esc and closing the window.
source "$(dirname "$0")/harness.sh"

"$helpers/gyrel_fixtures" "$work" cube
convert -size 32x32 xc:'#ff0000' "$work/red.png"
start_xvfb 24

# switches NAME: the calls of the run after the display list, with each
# frame reduced to its glCallList and repeated frames to one.
switches() {
	calls "$1" | sed -n '/^glEndList(/,$p' | sed '1d' |
		grep -vE '^(glLoadIdentity|glTranslatef|glRotatef|glClear|glXSwapBuffers)' | uniq
}

# The recording leaves out glIsEnabled, which changes nothing; what the
# switch asked is seen in whether it enabled or disabled.
toggle() {	# CAP Enable|Disable
	echo "gl$2(cap = $1)"
}

# Every key is pressed (and released) in a frame of its own; each switch
# shows from the next frame on. Shift+T acts as T; moving the mouse and
# clicking do nothing.
start_gyrel keys "$work/cube.tvk" "$work/red.png"
await_window
await_frames 2
for key in t t l l w w shift+t mouse; do
	if [ "$key" = mouse ]; then
		xdotool mousemove --window "$window" 100 100 click 1 mousemove --window "$window" 300 200
	else
		xdotool key "$key"
	fi
	await_frames 2
done
xdotool key Escape
finish_gyrel keys
expect_status keys 0
{
	echo 'glCallList(list = 1)'
	toggle GL_TEXTURE_2D Disable
	echo 'glCallList(list = 1)'
	toggle GL_TEXTURE_2D Enable
	echo 'glCallList(list = 1)'
	toggle GL_LIGHTING Disable
	echo 'glCallList(list = 1)'
	toggle GL_LIGHTING Enable
	echo 'glCallList(list = 1)'
	echo 'glPolygonMode(face = GL_FRONT_AND_BACK, mode = GL_LINE)'
	echo 'glCallList(list = 1)'
	echo 'glPolygonMode(face = GL_FRONT_AND_BACK, mode = GL_FILL)'
	echo 'glCallList(list = 1)'
	toggle GL_TEXTURE_2D Disable
	echo 'glCallList(list = 1)'
	echo 'glDeleteLists(list = 1, range = 1)'
	echo 'glDeleteTextures(n = 1, textures = &1)'
} >"$work/want"
switches keys >"$work/got"
expect_same "keys" "$work/want" "$work/got"

# Esc and then T in one frame's events: T still acts, then the run ends
# without drawing again. Stopping gyrel while the keys are sent puts both
# into the same frame.
start_gyrel esc_t "$work/cube.tvk" "$work/red.png"
await_window
await_frames 2
kill -STOP "$gyrel_pid"
poll 10 grep -q '^[0-9]* ([^)]*) T' "/proc/$gyrel_pid/stat" || fail "gyrel did not stop"
xdotool key --delay 0 Escape t
kill -CONT "$gyrel_pid"
finish_gyrel esc_t
expect_status esc_t 0
{
	echo 'glXSwapBuffers'
	toggle GL_TEXTURE_2D Disable
	echo 'glDeleteLists(list = 1, range = 1)'
	echo 'glDeleteTextures(n = 1, textures = &1)'
} >"$work/want"
calls esc_t | tail -n 4 >"$work/got"
expect_same "Esc then T" "$work/want" "$work/got"

# Closing the window the way a window manager does ends the run like Esc.
start_gyrel close "$work/cube.tvk" "$work/red.png"
await_window
await_frames 2
"$helpers/wm_delete" "$window"
finish_gyrel close
expect_status close 0
printf '%s\n' 'glCallList(list = 1)' 'glDeleteLists(list = 1, range = 1)' \
	'glDeleteTextures(n = 1, textures = &1)' >"$work/want"
switches close | tail -n 3 >"$work/got"
expect_same "window close" "$work/want" "$work/got"
[ -z "$(messages close)" ] || fail "window close printed: $(messages close)"

echo "keys: ok"
