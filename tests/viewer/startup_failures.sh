#!/usr/bin/env bash
# Every way gyrel's start-up can fail, caused for real: its one line on
# standard error, exit status 1, and for a texture that cannot be made no
# display list and no frame.
source "$(dirname "$0")/harness.sh"

"$helpers/gyrel_fixtures" "$work" cube shared_polygon
convert -size 32x32 xc:'#ff0000' "$work/red.png"
head -c 100 "$work/cube.tvk" >"$work/short.tvk"
echo "not an image" >"$work/text.png"

# expect_failure NAME MESSAGE [prefix]: status 1 and exactly that one line
# (or one line starting with it).
expect_failure() {
	expect_status "$1" 1
	local got
	got=$(messages "$1")
	[ "$(wc -l <<<"$got")" -eq 1 ] || fail "$1: not one line: $got"
	if [ "${3:-}" = prefix ]; then
		[[ "$got" == "$2"* ]] || fail "$1: '$got' does not start with '$2'"
	else
		[ "$got" = "$2" ] || fail "$1: '$got', expected '$2'"
	fi
	[ ! -s "$work/$1.out" ] || fail "$1: printed on standard output"
}

# No display needed for these: they end before SDL starts.
run_gyrel usage
expect_failure usage "usage: $gyrel filename.tvk [texturefiles...]"
# A FIFO with no writer once blocked the start-up for ever; beads sharing
# one huge polygon record once took gigabytes.
mkfifo "$work/fifo.tvk"
for model in missing.tvk . short.tvk fifo.tvk shared_polygon.tvk; do
	name=model_${model//[^a-z]/_}
	run_gyrel "$name" "$work/$model" "$work/red.png"
	expect_failure "$name" "Could not read TVK file."
done

# No display at all: SDL's own choice of video driver is forced, or it
# would fall back to a text-mode driver and fail later.
SDL_VIDEODRIVER=x11 run_gyrel no_display "$work/cube.tvk"
expect_failure no_display "SDL_Init error: " prefix

# Drivers that draw into memory only are refused: their window could be
# neither seen nor closed. The layer over SDL2 has more of them, and falls
# back to one by itself when there is no display.
hidden=(dummy)
[ -z "$layer" ] || hidden+=(offscreen evdev '')
for driver in "${hidden[@]}"; do
	name=hidden_${driver:-default}
	if [ -n "$driver" ]; then
		SDL_VIDEODRIVER=$driver run_gyrel "$name" "$work/cube.tvk"
	else
		run_gyrel "$name" "$work/cube.tvk"
	fi
	expect_failure "$name" "SDL_Init error: the video driver ${driver:-offscreen} cannot show a window"
done

# An X server without GLX has no OpenGL visual for the window.
start_xvfb 24 -extension GLX
run_gyrel no_glx "$work/cube.tvk"
expect_failure no_glx "SDL_SetVideoMode error: " prefix

# no_list NAME: the start-up stopped before the display list.
no_list() {
	! calls "$1" | grep -E '^gl(NewList|CallList)\(' >/dev/null || fail "$1: went on after the failed texture"
}

# A 16-bit display converts images to 2 bytes per pixel, which the upload
# cannot take.
start_xvfb 16
run_gyrel depth16 "$work/cube.tvk" "$work/red.png"
expect_failure depth16 \
	"Could not make a texture of $work/red.png: the display has 2 bytes per pixel, 3 or 4 are needed"
no_list depth16

# Textures that cannot be made on a 24-bit display: taller than any texture
# Mesa takes, a missing file, a file that is no image. The texture before
# the bad one is uploaded, nothing after it. The tall image is written by
# hand since ImageMagick's limits refuse it, and is tall rather than wide
# since SDL keeps a surface's row pitch in 16 bits.
{ printf 'P6\n1 65535\n255\n'; head -c $((65535 * 3)) /dev/zero; } >"$work/tall.ppm"
start_xvfb 24
run_gyrel too_tall "$work/cube.tvk" "$work/tall.ppm"
expect_failure too_tall \
	"Could not make a texture of $work/tall.ppm: OpenGL error 0x0501 uploading a 1x65535 texture"
no_list too_tall

run_gyrel missing_image "$work/cube.tvk" "$work/red.png" "$work/none.png" "$work/red.png"
expect_failure missing_image "Could not make a texture of $work/none.png: could not load the image: " prefix
no_list missing_image
[ "$(calls missing_image | grep -c '^glTexImage2D(')" -eq 1 ] || fail "missing_image: uploads"

# A texture file that is not a regular file is refused before the window
# opens: a FIFO with no writer once left a blank window that ignored Esc.
# The name's escape sequence is shown escaped, not sent to the terminal.
mkfifo "$work/fifo"$'\033'"[2J.png"
mkdir "$work/folder.png"
for texture in 'fifo\033[2J.png' folder.png; do
	name=irregular_${texture%%[^a-z]*}
	run_gyrel "$name" "$work/cube.tvk" "$work/red.png" "$work/$(printf '%b' "$texture")"
	expect_failure "$name" "Could not make a texture of $work/$texture: not a regular file"
	# Refused before the window: not one OpenGL call was recorded.
	[ ! -e "$work/$name.trace" ] || [ -z "$(calls "$name")" ] || fail "$name: went on to the window"
done

run_gyrel not_image "$work/cube.tvk" "$work/text.png"
expect_failure not_image "Could not make a texture of $work/text.png: could not load the image: " prefix
no_list not_image

echo "startup_failures: ok"
