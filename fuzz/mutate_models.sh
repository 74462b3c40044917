#!/usr/bin/env bash
# Mutates real models and holds tvkconv to its contract on each:
#
#   fuzz/mutate_models.sh TVKCONV SECONDS [MODELS [SEED]]
#
# Models of assimp-testmodels (or MODELS) under 60 KiB are copied one at a
# time, changed at random (bits flipped, the file cut short, a large number
# written over a few bytes, a run of bytes copied elsewhere) and converted
# into tvk over an older OUT. Every run must end by itself, within a minute,
# with status 0, or with status 1, one line on standard error, the older OUT
# as it was and nothing else left in the folder. A crash inside a library is
# allowed only as tvkconv's own line about its reader (after the library's
# own words, under the address sanitizer: MUTATE_LIBRARY_LINES=1). Prints the runs by
# outcome; the inputs that broke the contract are kept in findings/ beside
# the work folder, and the exit status is 1 when there is any.
set -uo pipefail

tvkconv=$(realpath "${1:?usage: mutate_models.sh TVKCONV SECONDS [MODELS [SEED]]}")
seconds=${2:?usage: mutate_models.sh TVKCONV SECONDS [MODELS [SEED]]}
models=${3:-/usr/share/assimp/models}
seed=${4:-$$}
RANDOM=$seed

mapfile -t seeds < <(find "$models" -type f -size -60k \( -iname '*.ply' -o -iname '*.stl' \
	-o -iname '*.glb' -o -iname '*.gltf' -o -iname '*.dae' -o -iname '*.3ds' -o -iname '*.x' \
	-o -iname '*.ac' -o -iname '*.obj' -o -iname '*.fbx' -o -iname '*.off' -o -iname '*.ms3d' \
	-o -iname '*.lwo' -o -iname '*.md2' -o -iname '*.flt' \) | sort)
if [ ${#seeds[@]} -eq 0 ]; then
	echo "no models under $models" >&2
	exit 77
fi

work=$(mktemp -d)
findings=$(mktemp -d "${TMPDIR:-/tmp}/mutate-findings.XXXXXX")
# With KEEP_CRASHES=FOLDER, inputs on which a library crashed go there.
crashes=${KEEP_CRASHES:-}
[ -z "$crashes" ] || mkdir -p "$crashes"
trap 'rm -rf "$work"' EXIT

random_below() {	# N: a number in [0, N), N up to 2^30
	echo $(((RANDOM << 15 | RANDOM) % $1))
}

put_bytes() {	# FILE OFFSET OCTAL-ESCAPED-BYTES
	printf '%b' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

mutate() {	# FILE
	local f=$1 size ops op k
	ops=$((1 + RANDOM % 3))
	for ((k = 0; k < ops; k++)); do
		size=$(stat -c %s "$f")
		[ "$size" -gt 0 ] || return 0
		op=$((RANDOM % 4))
		case $op in
		0)	# flip a bit
			local at byte
			at=$(random_below "$size")
			byte=$(od -An -tu1 -j "$at" -N1 "$f" | tr -d ' ')
			put_bytes "$f" "$at" "$(printf '\\%03o' $((byte ^ (1 << RANDOM % 8))))"
			;;
		1)	# cut the file short
			truncate -s "$(random_below "$size")" "$f"
			;;
		2)	# a large number, as text or as a little-endian word
			local numbers=('999999999' '4294967295' '-2147483648' '\377\377\377\177' '\000\000\000\200')
			put_bytes "$f" "$(random_below "$size")" "${numbers[RANDOM % ${#numbers[@]}]}"
			;;
		3)	# a run of the file's own bytes copied elsewhere
			local from to n
			from=$(random_below "$size")
			to=$(random_below "$size")
			n=$((1 + RANDOM % 64))
			dd if="$f" of="$f.run" bs=1 skip="$from" count="$n" status=none
			dd if="$f.run" of="$f" bs=1 seek="$to" conv=notrunc status=none
			rm -f "$f.run"
			;;
		esac
	done
}

declare -A outcome
runs=0
broken=0
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
	src=${seeds[RANDOM % ${#seeds[@]}]}
	ext=${src##*.}
	rm -rf "$work/run"
	mkdir "$work/run"
	in=$work/run/in.$ext
	cp "$src" "$in"
	mutate "$in"
	printf 'older\n' >"$work/run/out.tvk"
	(cd "$work/run" && exec timeout -s KILL 60 "$tvkconv" "in.$ext" out.tvk >/dev/null 2>"$work/err")
	status=$?
	runs=$((runs + 1))
	lines=$(wc -l <"$work/err")
	left=$(cd "$work/run" && find . -mindepth 1 ! -name "in.$ext" ! -name out.tvk | head -3)
	verdict=
	if [ "$status" -eq 0 ]; then
		kind="status 0"
		# Only files that go with OUT may be new: its embedded textures.
		left=$(cd "$work/run" && find . -mindepth 1 ! -name "in.$ext" ! -name out.tvk \
			! -name 'out-*' | head -3)
		[ -z "$left" ] || verdict="left $left"
	elif [ "$status" -eq 1 ]; then
		# The reader's own ends are counted by kind, the rest together.
		case $(tail -n 1 "$work/err") in
		"tvkconv: in.$ext: the reader "*) kind="status 1: $(tail -n 1 "$work/err" | sed 's/^tvkconv: [^:]*: //; s/[0-9][0-9]*/N/g')" ;;
		*) kind="status 1: other reasons" ;;
		esac
		# Under the address sanitizer the reader child keeps standard error,
		# so a library may have spoken first: tvkconv's line must be last.
		if [ -n "${MUTATE_LIBRARY_LINES:-}" ]; then
			tail -n 1 "$work/err" | grep -q "^tvkconv: " || verdict="no line of tvkconv's last"
		else
			[ "$lines" -eq 1 ] || verdict="$lines lines on standard error"
		fi
		[ "$(cat "$work/run/out.tvk" 2>/dev/null)" = older ] || verdict="older OUT changed"
		[ -z "$left" ] || verdict="left $left"
	elif [ "$status" -eq 137 ]; then
		kind="no end within 60 s"
		verdict=$kind
	else
		kind="status $status"
		verdict=$kind
	fi
	outcome[$kind]=$((${outcome[$kind]:-0} + 1))
	# A library's crash kept the contract, but is kept to be looked at.
	if [ -n "$crashes" ] && [[ $kind == *"reader crashed"* ]]; then
		cp "$in" "$crashes/${outcome[$kind]}-$(basename "$src")"
	fi
	if [ -n "$verdict" ]; then
		broken=$((broken + 1))
		keep=$findings/$broken-$(basename "$src")
		cp "$in" "$keep"
		if [ "$broken" -le 20 ]; then
			echo "contract broken ($verdict): $keep from $src" >&2
			sed 's/^/  /' "$work/err" | head -5 >&2
		fi
	fi
done

echo "seed $seed, $runs runs in $seconds s over ${#seeds[@]} models:"
for kind in "${!outcome[@]}"; do
	printf '%7d  %s\n' "${outcome[$kind]}" "$kind"
done | sort -rn
if [ "$broken" -gt 0 ]; then
	echo "$broken broke the contract; inputs in $findings"
	exit 1
fi
rmdir "$findings"
echo "every run kept the contract"
