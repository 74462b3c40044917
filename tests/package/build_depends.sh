#!/usr/bin/env bash
# The set-up installs what the Debian package's build needs, so that the
# package builds on a fresh machine: ./setup.sh demo what the programs need
# (the build dependencies outside the nocheck profile), ./setup.sh test all
# of them.
#   build_depends.sh SOURCE-DIR
set -euo pipefail
src=$1

# build_depends [all|programs]: the package names of Build-Depends, all of
# them or only those that the build without its checks needs.
build_depends() {
	sed -n '/^Build-Depends:/,/^[^ ]/p' "$src/debian/control" |
		sed 's/^Build-Depends://' | tr ',' '\n' |
		{ if [ "$1" = programs ]; then grep -v '<!nocheck>'; else cat; fi; } |
		sed 's/[(<[].*//; s/^ *//; s/ *$//' | grep -v '^$' |
		grep -v '^debhelper-compat$' | grep -v '^[A-Z]'
}

# installed LIST...: the packages of the named arrays of setup.sh.
installed() {
	local list
	for list in "$@"; do
		sed -n "/^$list=(/,/^)/p" "$src/setup.sh" | sed '1d;$d' | tr -s ' \t' '\n'
	done | grep -v '^$' || true
}

failed=0
check() {	# command, build_depends kind, setup.sh list...
	local command=$1 kind=$2 p missing=()
	shift 2
	local have
	have=$(installed "$@")
	[ -n "$have" ] || { echo "FAIL: setup.sh has no list $*" >&2; failed=1; return; }
	while read -r p; do
		grep -qx -- "$p" <<<"$have" || missing+=("$p")
	done < <(build_depends "$kind")
	if ((${#missing[@]})); then
		echo "FAIL: debian/control needs what ./setup.sh $command does not install: ${missing[*]}" >&2
		failed=1
	fi
}
check demo programs demo_packages
check test all demo_packages test_packages
((failed == 0)) || exit 1
echo "build dependencies: $(build_depends all | tr '\n' ' ')"
