#!/usr/bin/env bash
# The package's version is the project's: debian/changelog names the
# version that project() in CMakeLists.txt gives.
#   version.sh SOURCE-DIR PROJECT-VERSION
set -euo pipefail

changelog=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Version)
# A Debian revision, if any, is the package's own.
upstream=${changelog%-*}
if [ "$upstream" != "$2" ]; then
	echo "FAIL: debian/changelog has $changelog, CMakeLists.txt has $2" >&2
	exit 1
fi
