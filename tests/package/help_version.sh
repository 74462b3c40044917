#!/usr/bin/env bash
# --help and --version, the same for every program: on standard output,
# with status 0 and nothing on standard error, without a display. --help
# begins with the usage line the program prints when run without
# arguments; --version is "PROGRAM VERSION". Recognised as the first
# argument only: given later, --help prints no help.
#   help_version.sh PROJECT-VERSION PROGRAM=PATH...
set -euo pipefail
version=$1
shift

# One line per program: where its usage goes when it is run without
# arguments (out or err). A new program adds its line here.
declare -A usage_stream=(
	[gyrel]=err
	[tvkdump]=err
	[Sarnic]=out
	[tvkconv]=err
	[tvkinfo]=err
	[lstdump]=err
	[tvkshot]=err
)

work=$(mktemp -d "${TMPDIR:-/tmp}/help-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Under their own names, as a user runs them from PATH, with no display:
# gyrel answers before anything of its video is touched.
mkdir "$work/bin"
names=()
for arg in "$@"; do
	ln -s "$(realpath "${arg#*=}")" "$work/bin/${arg%%=*}"
	names+=("${arg%%=*}")
done
export PATH=$work/bin:$PATH
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=none
cd "$work"

failed=0
fail() {
	echo "FAIL: $*" >&2
	failed=1
}

# run NAME ARG...: the program's streams in NAME.out and NAME.err, its
# status in $status.
run() {
	local name=$1
	shift
	status=0
	"$@" >"$name.out" 2>"$name.err" </dev/null || status=$?
}

for p in "${names[@]}"; do
	stream=${usage_stream[$p]:-}
	[ -n "$stream" ] || { fail "$p has no line in the table of help_version.sh"; continue; }

	run help "$p" --help
	[ "$status" -eq 0 ] || fail "$p --help exits with $status"
	[ -s help.err ] && fail "$p --help writes on standard error: $(cat help.err)"
	(($(wc -l <help.out) >= 2)) || fail "$p --help prints less than a usage and a summary"
	first=$(head -n 1 help.out)
	run usage "$p"
	[ "$status" -eq 1 ] || fail "$p without arguments exits with $status"
	grep -qxF -- "$first" "usage.$stream" ||
		fail "$p --help begins with '$first', not the usage it prints without arguments"

	run version "$p" --version
	[ "$status" -eq 0 ] || fail "$p --version exits with $status"
	[ -s version.err ] && fail "$p --version writes on standard error: $(cat version.err)"
	[ "$(cat version.out)" = "$p $version" ] ||
		fail "$p --version prints '$(cat version.out)', not '$p $version'"

	# Anywhere but first, --help is what it always was: no help.
	run later "$p" nosuch.tvk --help
	[ "$status" -ne 0 ] || fail "$p nosuch.tvk --help exits with 0"
	grep -qxF -- "$first" later.out && fail "$p answers a --help that is not its first argument"
done
exit $failed
