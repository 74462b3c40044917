#!/usr/bin/env bash
# Installs what is missing, builds, and then either runs the demo on the
# bundled samples (./setup.sh demo: the programs alone) or builds and runs
# every test (./setup.sh test).
set -euo pipefail
cd "$(dirname "$0")"

# The programs and the demo: the compiler, the viewer's, the offscreen
# renderer's and the converter's libraries, the duck model, and xdpyinfo to
# tell whether there is a display to show gyrel on (without one, tvkshot
# draws its pictures).
demo_packages=(
	cmake g++ pkg-config
	libsdl1.2-dev libsdl-image1.2-dev libgl-dev libgl1-mesa-dri
	libosmesa6-dev libpng-dev
	libassimp-dev libopenscenegraph-dev libmimalloc-dev libseccomp-dev assimp-testmodels
	x11-utils
)

# The tests besides: GoogleTest, clang for the sanitizers and the fuzz
# targets, the viewer's harness (a virtual screen, keys and its pictures),
# the OpenFlight files of another program,
# the big-endian cross build, the manual pages and the Debian package.
test_packages=(
	clang libclang-rt-14-dev libgtest-dev
	xvfb xdotool imagemagick libsdl1.2-compat xauth apitrace libx11-dev openscenegraph
	g++-s390x-linux-gnu qemu-user-static
	mandoc man-db debhelper dpkg-dev lintian dpkg-repack
)

install_missing() {	# package...
	local missing=()
	for p in "$@"; do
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
# Both build the same folder, the demo without the tests, so that the test
# command after the demo only adds the tests.
case "${1:-}" in
demo)
	install_missing "${demo_packages[@]}"
	build build -DTVK_TESTS=OFF
	bash tools/demo.sh build
	;;
test)
	install_missing "${demo_packages[@]}" "${test_packages[@]}"
	build build -DTVK_TESTS=ON
	(cd build && ctest --output-on-failure -j "$jobs")
	build build-sanitize -DTVK_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	(cd build-sanitize && ctest --output-on-failure -j "$jobs")
	;;
*)
	echo "usage: $0 demo|test" >&2
	exit 2
	;;
esac
