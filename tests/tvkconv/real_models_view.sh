#!/usr/bin/env bash
# Real models converted by tvkconv and shown by gyrel with the textures
# tvkconv printed: the model is on the screen, and a textured one shows
# its texture's colours, which go when T turns texturing off.
# Called as: SCRIPT GYREL VIEWER-HELPER-DIR VIEWER-SOURCE-DIR SAMPLES-DIR TVKCONV MODELS-DIR
tvkconv=$5
models=$6
source "$3/harness.sh"

start_xvfb 24

measure() {	# NAME: the screen's counts in lit and coloured
	read -r _ lit _ coloured < <(shot "$1")
}

# The spider's textures are dull browns, so fewer of its pixels pass for
# coloured than a brightly textured cube's; white lit material gives none.
view() {	# NAME MODEL COLOURED: at least that many coloured pixels, 0 for untextured
	local name=$1 model=$2 least=$3 textures
	textures=$("$tvkconv" "$models/$model" "$work/$name.tvk") || fail "$name: tvkconv failed"
	if ((least > 0)) && [ -z "$textures" ]; then
		fail "$name: no texture printed"
	fi
	# Word splitting as a user's $(tvkconv IN OUT) gives it; the paths here
	# hold no blanks.
	# shellcheck disable=SC2086
	start_gyrel "$name" "$work/$name.tvk" $textures
	await_window
	await_frames 3
	measure "$name"
	((lit > 300)) || fail "$name: not on the screen: lit $lit coloured $coloured"
	echo "$name: lit $lit coloured $coloured"
	if ((least > 0)); then
		((coloured >= least)) || fail "$name: texture colours not on screen: lit $lit coloured $coloured"
		xdotool key t
		plain() {
			measure "$name-plain"
			((coloured < 20 && lit > 300))
		}
		poll 20 plain || fail "$name: after T: lit $lit coloured $coloured"
	fi
	xdotool key Escape
	finish_gyrel "$name"
	expect_status "$name" 0
}

view obj OBJ/spider.obj 25
view gltf glTF2/BoxTextured-glTF/BoxTextured.gltf 100
view glb glTF2/BoxTextured-glTF-Binary/BoxTextured.glb 100
view fbx FBX/embedded_ascii/box.FBX 100
view collada Collada/duck.dae 100
view max3ds 3DS/cube_with_diffuse_texture.3DS 100
view x X/test.x 100
view ply PLY/Wuson.ply 0
echo "real models: ok"
