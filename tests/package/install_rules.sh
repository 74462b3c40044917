#!/usr/bin/env bash
# `cmake --install` puts the programs and their manual pages in place and
# nothing else, and the installed programs run from any folder.
#   install_rules.sh BUILD-DIR SAMPLES-DIR "PROGRAM..."
set -euo pipefail
build=$1
samples=$2
read -r -a programs <<<"$3"
work=$(mktemp -d "${TMPDIR:-/tmp}/install-rules.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null

expected=(share/man/man5/tvk.5)
for p in "${programs[@]}"; do
	expected+=("bin/$p" "share/man/man1/$p.1")
done
diff -u <(printf '%s\n' "${expected[@]}" | sort) \
	<(cd "$work/prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >&2 ||
	{ echo "FAIL: the installed files differ from the programs and pages" >&2; exit 1; }

# Away from the source and build trees, on a copy of a sample.
mkdir "$work/elsewhere"
cp "$samples/cube.tvk" "$work/elsewhere/"
cd "$work/elsewhere"
"$work/prefix/bin/tvkdump" cube.tvk | grep -qx 'TotalVertices = 24' ||
	{ echo "FAIL: the installed tvkdump did not list the sample" >&2; exit 1; }
if [[ " ${programs[*]} " == *" tvkinfo "* ]]; then
	"$work/prefix/bin/tvkinfo" cube.tvk | grep -qx 'vertices: 24' ||
		{ echo "FAIL: the installed tvkinfo did not report on the sample" >&2; exit 1; }
fi
