#!/usr/bin/env bash
# tvkdump, Sarnic, tvkinfo and lstdump build with nothing but a C++
# compiler and CMake: with gyrel, tvkconv, tvkshot and the tests switched
# off, every lookup of the libraries they need is refused as on a machine
# without them, and the programs still configure, build, install and run.
#   console_build.sh SOURCE-DIR SAMPLES-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$1
samples=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/console-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

refused=()
for package in PkgConfig OpenGL X11 mimalloc GTest; do
	refused+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
done
step() {	# what, log, command...
	local what=$1 log=$work/$2
	shift 2
	"$@" >"$log" 2>&1 || { echo "FAIL: $what: $(tail -n 20 "$log")" >&2; exit 1; }
}
step configure configure.log cmake -S "$src" -B "$work/build" \
	-DTVK_GYREL=OFF -DTVK_TVKCONV=OFF -DTVK_TVKSHOT=OFF -DTVK_TESTS=OFF "${refused[@]}"
step build build.log cmake --build "$work/build" -j 2
bash "$here/install_rules.sh" "$work/build" "$samples" "tvkdump Sarnic tvkinfo lstdump"
