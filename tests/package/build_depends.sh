#!/usr/bin/env bash
# Every package that the Debian package's build needs is one that the
# set-up installs, so that the package builds on a fresh machine.
#   build_depends.sh SOURCE-DIR
set -euo pipefail
src=$1

mapfile -t needed < <(
	sed -n '/^Build-Depends:/,/^[^ ]/p' "$src/debian/control" |
		sed 's/^Build-Depends://' | tr ',' '\n' |
		sed 's/[(<[].*//; s/^ *//; s/ *$//' | grep -v '^$' |
		grep -v '^debhelper-compat$' | grep -v '^[A-Z]')
mapfile -t installed < <(
	sed -n '/^packages=(/,/^)/p' "$src/setup.sh" | sed '1d;$d' | tr -s ' \t' '\n' | grep -v '^$')

missing=()
for p in "${needed[@]}"; do
	printf '%s\n' "${installed[@]}" | grep -qx -- "$p" || missing+=("$p")
done
if ((${#missing[@]})); then
	echo "FAIL: debian/control needs what setup.sh does not install: ${missing[*]}" >&2
	exit 1
fi
echo "build dependencies: ${needed[*]}"
