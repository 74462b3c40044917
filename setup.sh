#!/usr/bin/env bash
# Installs what is missing, builds, and then either runs the demo on the
# bundled samples (./setup.sh demo) or runs every test (./setup.sh test).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
	cmake g++ clang libclang-rt-14-dev pkg-config libgtest-dev
	libsdl1.2-dev libsdl-image1.2-dev libsdl1.2-compat libgl-dev libgl1-mesa-dri
	xvfb xauth x11-utils xdotool apitrace imagemagick
	openscenegraph libassimp-dev libmimalloc-dev assimp-testmodels
	g++-s390x-linux-gnu qemu-user-static
	libx11-dev mandoc man-db debhelper dpkg-dev lintian dpkg-repack
)

install_missing() {
	local missing=()
	for p in "${packages[@]}"; do
		dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
			missing+=("$p")
	done
	[ ${#missing[@]} -eq 0 ] && return 0
	echo "installing: ${missing[*]}"
	local sudo=
	[ "$(id -u)" -eq 0 ] || sudo=sudo
	$sudo apt-get update
	DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

build() {	# build-dir, extra cmake arguments...
	local dir=$1
	shift
	cmake -S . -B "$dir" "$@"
	cmake --build "$dir" -j "$(nproc)"
}

jobs=$(nproc)
case "${1:-}" in
demo)
	install_missing
	build build
	bash tools/demo.sh build
	;;
test)
	install_missing
	build build
	(cd build && ctest --output-on-failure -j "$jobs")
	build build-sanitize -DTVK_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	(cd build-sanitize && ctest --output-on-failure -j "$jobs")
	;;
*)
	echo "usage: $0 demo|test" >&2
	exit 2
	;;
esac
