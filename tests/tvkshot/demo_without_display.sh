#!/usr/bin/env bash
# The demo on a machine with no display and no Xvfb: every command found
# on PATH but the virtual screen's, DISPLAY unset. tvkshot then draws the
# pictures.
#   demo_without_display.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/demo-without-display.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

mkdir "$work/bin"
IFS=: read -r -a folders <<<"$PATH"
for folder in "${folders[@]}"; do
	for command in "$folder"/*; do
		name=${command##*/}
		if [ -x "$command" ] && [ ! -e "$work/bin/$name" ] && [ "$name" != Xvfb ]; then
			ln -s "$command" "$work/bin/$name"
		fi
	done
done
! PATH=$work/bin command -v Xvfb >/dev/null || fail "Xvfb is still on the PATH"

# The demo writes its files into the build folder it is given; a copy of
# the programs keeps the real one as it is.
for program in dump/tvkdump texture_tool/Sarnic tvkconv/tvkconv lstdump/lstdump viewer/gyrel \
	tvkshot/tvkshot; do
	mkdir -p "$work/build/${program%/*}"
	cp "$build/$program" "$work/build/$program"
done
env -u DISPLAY PATH="$work/bin" bash "$src/tools/demo.sh" "$work/build" >"$work/demo.out" 2>&1 ||
	fail "the demo failed: $(cat "$work/demo.out")"
for picture in gyrel-cube.png gyrel-duck.png gyrel-shed.png; do
	[ "$(head -c 8 "$work/build/$picture" | od -A n -t x1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
		fail "no picture $picture: $(cat "$work/demo.out")"
done
grep -q 'no display here: tvkshot drew' "$work/demo.out" ||
	fail "tvkshot did not draw: $(cat "$work/demo.out")"
echo "demo_without_display: ok"
