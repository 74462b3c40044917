#!/usr/bin/env bash
# A header radius of 0, negative, infinite or NaN gives no projection of
# its own; a square is then viewed on the smallest sphere about the origin
# that holds its corners (radius sqrt 2), and shows, where it used to leave
# the window blank. The cube's radius of 3 stays exactly as it was.
source "$(dirname "$0")/harness.sh"

"$helpers/gyrel_fixtures" "$work" cube square_r0 square_rneg square_rinf square_rnan
start_xvfb 24

# far NAME: the far plane of the recorded glFrustum call.
far() {
	calls "$1" | sed -n 's/^glFrustum(.*zFar = \([^)]*\))$/\1/p'
}

for model in cube square_r0 square_rneg square_rinf square_rnan; do
	start_gyrel "$model" "$work/$model.tvk"
	await_window
	await_frames 3
	read -r _ lit _ _ < <(shot "$model")
	quit_gyrel "$model"
	got=$(far "$model")
	if [ "$model" = cube ]; then
		[ "$got" = 12 ] || fail "$model: far plane $got, expected 12"
	else
		want=$(awk 'BEGIN { printf "%.6f", 4 * sqrt(2) }')
		[ "$(awk -v f="$got" 'BEGIN { printf "%.6f", f }')" = "$want" ] ||
			fail "$model: far plane $got, expected $want"
	fi
	((lit > 2000)) || fail "$model: $lit pixels lit, the model does not show"
	echo "$model: far $got, lit $lit"
done
echo "radius: ok"
