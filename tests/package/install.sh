#!/usr/bin/env bash
# The Debian package, as a user gets it: built from a copy of this tree,
# installed with apt-get, each program run from /usr/bin on the bundled
# samples, each manual page found by man, then purged without a file left.
# A package of the same name that was installed before is put back as it
# was found. Needs root; skipped (status 77) without.
#
#   install.sh SOURCE-DIR WORK-DIR VIEWER-HELPERS-DIR BUILT-TVKDUMP BUILT-SARNIC
#
# The package is built without its own checks: the test command has just
# run the same tests in the plain build. TVK_PACKAGE_CHECK=1 runs them.
set -euo pipefail
src=$(cd "$1" && pwd)
work=$2
helpers=$3
built_tvkdump=$4
built_sarnic=$5
package=tvk-tools

if [ "$(id -u)" -ne 0 ]; then
	echo "skipped: installing a package needs root"
	exit 77
fi

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

apt() {
	DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=900 "$@"
}

# Two runs of this test, from any tree, would install and purge the same
# package under each other.
exec 9>/var/lock/tvk-tools-package-test.lock
flock -w 3600 9 || fail "another run of this test holds the lock"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# --- what was there before ---
state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
prior_deb=
prior_manual=
case "$state" in
"" | not-installed) ;;
installed)
	# Repacked from the installed files, to be put back at the end.
	command -v dpkg-repack >/dev/null || fail "dpkg-repack is needed to keep the installed $package"
	mkdir "$work/prior"
	(cd "$work/prior" && dpkg-repack "$package" >/dev/null)
	prior_deb=$(ls "$work/prior"/*.deb)
	apt-mark showmanual "$package" | grep -qx "$package" && prior_manual=yes
	;;
*)
	fail "$package is $state here; finish or purge it by hand first"
	;;
esac

ours_installed=
restore() {
	local status=$?
	if [ -n "$ours_installed" ]; then
		apt purge "$package" >/dev/null || status=1
	fi
	if [ -n "$prior_deb" ]; then
		apt install "$prior_deb" >/dev/null || status=1
		[ -n "$prior_manual" ] || apt-mark auto "$package" >/dev/null || status=1
	fi
	exit $status
}
trap restore EXIT
if [ -n "$prior_deb" ]; then
	apt purge "$package" >/dev/null
fi

# --- build ---
# dpkg-buildpackage writes its outputs beside the source tree, so the tree
# is copied into the work folder first: tracked files and new ones that git
# does not ignore, as they are now; without git, everything but builds.
copy=$work/src/$package
mkdir -p "$copy"
if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
	(cd "$src" && git ls-files -z --cached --others --exclude-standard |
		tar -c --null --ignore-failed-read -T - 2>/dev/null) | tar -x -C "$copy"
else
	tar -c -C "$src" --exclude-vcs --exclude='./build*' --exclude='./obj-*' . | tar -x -C "$copy"
fi
options="parallel=$(nproc)"
[ "${TVK_PACKAGE_CHECK:-0}" = 1 ] || options="nocheck $options"
echo "building the package (DEB_BUILD_OPTIONS=$options)"
(cd "$copy" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1 ||
	fail "dpkg-buildpackage failed: $(tail -n 40 "$work/build.log")"
deb=$(ls "$work/src/${package}_"*.deb)
dpkg -c "$deb"

# lintian: no error and no warning.
lintian --fail-on error,warning "$work/src/"*.changes ||
	fail "lintian reports errors or warnings"

# --- install ---
ours_installed=yes
apt install "$deb" >"$work/install.log" 2>&1 || fail "apt-get install failed: $(cat "$work/install.log")"
mapfile -t files < <(dpkg -L "$package")
programs=()
for f in "${files[@]}"; do
	[[ $f == /usr/bin/* ]] && programs+=("${f#/usr/bin/}")
done
echo "installed programs: ${programs[*]}"
for p in gyrel tvkdump Sarnic tvkconv tvkinfo lstdump tvkshot; do
	[ -x "/usr/bin/$p" ] || fail "/usr/bin/$p is missing"
done
# sarnic, as people type it, is Sarnic; the README comes with the package.
[ "$(readlink -f /usr/bin/sarnic)" = /usr/bin/Sarnic ] || fail "/usr/bin/sarnic is no link to Sarnic"
[ "$(/usr/bin/sarnic --version)" = "Sarnic $(dpkg-query -W -f='${Version}' "$package" | sed 's/-[^-]*$//')" ] ||
	fail "sarnic --version does not give the package's version"
printf '%s\n' "${files[@]}" | grep -qx '/usr/share/doc/tvk-tools/README.md\(\.gz\)\?' ||
	fail "the package holds no README"

# --- the programs, from a folder of their own ---
run=$work/run
mkdir "$run"
cp -r "$src/samples/." "$run/"
cd "$run"

/usr/bin/tvkdump cube.tvk >tvkdump.out || fail "tvkdump failed"
"$built_tvkdump" cube.tvk | diff -u - tvkdump.out >&2 || fail "tvkdump lists the sample otherwise than the built one"

(cd flt && /usr/bin/Sarnic models.lst -o../installed.lst >../sarnic.out) || fail "Sarnic failed: $(cat sarnic.out)"
tail -n 1 sarnic.out | grep -qx Done || fail "Sarnic did not finish: $(cat sarnic.out)"
(cd flt && "$built_sarnic" models.lst -o../built.lst >/dev/null)
cmp installed.lst built.lst || fail "Sarnic wrote another list than the built one"
(($(stat -c %s installed.lst) > 8)) || fail "Sarnic's list holds no texture"
/usr/bin/lstdump -c installed.lst || fail "lstdump finds problems in Sarnic's list"
/usr/bin/lstdump installed.lst | grep -q '^0	' || fail "lstdump does not list Sarnic's list"

/usr/bin/tvkconv cube.obj converted.tvk >tvkconv.out || fail "tvkconv failed"
[ -s converted.tvk ] || fail "tvkconv wrote no model"
while read -r texture; do
	[ -f "$texture" ] || fail "tvkconv printed a texture that does not exist: $texture"
done <tvkconv.out
/usr/bin/tvkdump converted.tvk | grep -q '^TotalCoord = [1-9]' ||
	fail "tvkconv's model has no coordinates"

/usr/bin/tvkinfo cube.tvk converted.tvk >tvkinfo.out || fail "tvkinfo failed: $(cat tvkinfo.out)"
grep -qx 'polygons: 6' tvkinfo.out || fail "tvkinfo did not report the sample's polygons"

# gyrel: the viewer's own screenshot test, on the installed program.
bash "$src/tests/viewer/screenshot.sh" /usr/bin/gyrel "$helpers" "$src/tests/viewer" "$run" ||
	fail "gyrel from /usr/bin did not show the textured sample"

# tvkshot: a picture without a display.
env -u DISPLAY /usr/bin/tvkshot cube.tvk cube-shot.png cube.png || fail "tvkshot failed"
[ "$(head -c 8 cube-shot.png | od -A n -t x1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
	fail "tvkshot wrote no PNG file"

# --- manual pages ---
for page in "${programs[@]/%/.1}" tvk.5; do
	found=$(man -w "${page##*.}" "${page%.*}") || fail "man -w finds no page ${page%.*}(${page##*.})"
	dpkg -S "$found" | grep -q "^$package:" || fail "man -w finds $found, which is not the package's"
done

# --- purge ---
cd "$work"
apt purge "$package" >"$work/purge.log" 2>&1 || fail "apt-get purge failed: $(cat "$work/purge.log")"
ours_installed=
left=0
for f in "${files[@]}"; do
	[ "$f" != /. ] || continue
	[ -e "$f" ] || [ -L "$f" ] || continue
	# Folders that other packages share stay.
	[ -d "$f" ] && dpkg -S "$f" >/dev/null 2>&1 && continue
	echo "left behind: $f" >&2
	left=1
done
((left == 0)) || fail "the purge left files of the package"
state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after the purge $package is $state"
echo "package: ok"
