#!/usr/bin/env bash
# The big-endian job: tvkdump, Sarnic, lstdump and the unit tests cross-built
# statically for s390x and run under qemu-user, and end-to-end runs whose
# standard output, standard error, status and files must equal the native
# programs' byte for byte.
#
#   s390x.sh build <cross build folder>
#   s390x.sh unit  <cross build folder>
#   s390x.sh e2e   <cross build folder> <native tvkdump> <native Sarnic> <make_cross_inputs>
#                  [<native lstdump>]
#   s390x.sh suite <cross build folder> <native test program>
#
# suite runs a native test program whose program under test is a stand-in
# that starts the s390x program under qemu (emulated_program.cpp).
#
# Exits 77 (skipped) when the cross compiler or qemu is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=${1:?usage: s390x.sh build|unit|e2e <cross build folder> ...}
cross=$(realpath -m "${2:?cross build folder}")
qemu=qemu-s390x-static

for tool in s390x-linux-gnu-g++ "$qemu"; do
	if ! command -v "$tool" >/dev/null; then
		echo "$tool is not installed: the s390x job is skipped"
		exit 77
	fi
done

unit_tests=(tests/texture_tool/unit/sarnic_unit_tests
            tests/texture_tool/unit/sarnic_small_buffer_tests
            tests/model/tvk_read_test
            tests/model/tvk_read_small_window_test
            tests/model/tvk_write_test)

build() {
	if [ ! -f "$cross/CMakeCache.txt" ]; then
		cmake -S "$here/console" -B "$cross" \
			-DCMAKE_TOOLCHAIN_FILE="$here/s390x-toolchain.cmake" >/dev/null
	fi
	local targets=(tvkdump Sarnic lstdump)
	for t in "${unit_tests[@]}"; do targets+=("$(basename "$t")"); done
	cmake --build "$cross" -j 2 --target "${targets[@]}"
	# Static, or qemu would look for an s390x loader that is not there.
	local p
	for p in dump/tvkdump texture_tool/Sarnic lstdump/lstdump; do
		s390x-linux-gnu-readelf -h "$cross/$p" | grep -q 'Machine:.*S/390' &&
			! s390x-linux-gnu-readelf -l "$cross/$p" | grep -q INTERP ||
			{ echo "$p is not a static s390x program" >&2; exit 1; }
	done
}

unit() {
	local failed=0
	for t in "${unit_tests[@]}"; do
		echo "== $t"
		"$qemu" "$cross/$t" --gtest_brief=1 || failed=1
	done
	return $failed
}

# One end-to-end case: the same inputs copied into a folder per side, the
# same commands run there by bash, where tvkdump, Sarnic and lstdump are that
# side's program (started with the same argv[0], which messages quote),
# and then the two folders (outputs, captured streams and statuses)
# compared.
cases=0
differ=0
programs='
if [ "$side" = cross ]; then
	tvkdump() { "$qemu" -0 tvkdump "$cross/dump/tvkdump" "$@"; }
	Sarnic() { "$qemu" -0 Sarnic "$cross/texture_tool/Sarnic" "$@"; }
	lstdump() { "$qemu" -0 lstdump "$cross/lstdump/lstdump" "$@"; }
else
	tvkdump() { (exec -a tvkdump "$native_dump" "$@"); }
	Sarnic() { (exec -a Sarnic "$native_sarnic" "$@"); }
	lstdump() { (exec -a lstdump "$native_lstdump" "$@"); }
fi
'
run_case() {	# name, "input files", commands
	local name=$1 inputs=$2 commands=$3 side
	for side in native cross; do
		local dir=$work/$side/$name
		mkdir -p "$dir"
		local f
		for f in $inputs; do cp "$work/inputs/$f" "$dir/"; done
		(cd "$dir" && side=$side qemu=$qemu cross=$cross native_dump=$native_dump \
			native_sarnic=$native_sarnic native_lstdump=$native_lstdump bash -c "$programs$commands" \
			>"$dir.stdout" 2>"$dir.stderr"; echo $? >"$dir.status") || true
	done
	cases=$((cases + 1))
	if ! diff -r "$work/native/$name" "$work/cross/$name" >/dev/null ||
	   ! cmp -s "$work/native/$name.stdout" "$work/cross/$name.stdout" ||
	   ! cmp -s "$work/native/$name.stderr" "$work/cross/$name.stderr" ||
	   ! cmp -s "$work/native/$name.status" "$work/cross/$name.status"; then
		differ=$((differ + 1))
		echo "DIFFERS: $name (native, then s390x)"
		diff -r "$work/native/$name" "$work/cross/$name" | head -5 || true
		local f
		for f in stdout stderr status; do
			diff "$work/native/$name.$f" "$work/cross/$name.$f" | head -10 || true
		done
	fi
}

e2e() {
	native_dump=$(realpath "${3:?native tvkdump}")
	native_sarnic=$(realpath "${4:?native Sarnic}")
	local make_inputs
	make_inputs=$(realpath "${5:?make_cross_inputs}")
	native_lstdump=
	[ -z "${6:-}" ] || native_lstdump=$(realpath "$6")
	work=$cross/e2e
	rm -rf "$work"
	mkdir -p "$work/inputs"
	"$make_inputs" "$work/inputs"
	cp "$root"/samples/flt/*.flt "$root"/samples/flt/*.FLT "$root"/samples/*.tvk "$work/inputs/"
	# OpenFlight written by a program no one here wrote, where installed.
	local foreign=()
	if command -v osgconv >/dev/null; then
		cp "$root"/samples/cube.obj "$root"/samples/cube.mtl "$root"/samples/cube.png "$work/inputs/"
		(cd "$work/inputs" && osgconv cube.obj osg_cube.flt >/dev/null 2>&1) &&
			foreign+=(osg_cube.flt)
		local m
		for m in /usr/share/assimp/models/AC/Wuson.ac /usr/share/assimp/models/3DS/test1.3ds; do
			[ -f "$m" ] || continue
			local out=osg_$(basename "${m%.*}").flt
			osgconv "$m" "$work/inputs/$out" >/dev/null 2>&1 && foreign+=("$out")
		done
	fi
	local models="models.lst crate.FLT crate_hi.flt crate_lo.flt barrel.FLT barrel_0.flt
	              missing_textures.FLT bare.flt"
	local samples="tank.FLT tank_hi.flt tank_lo.flt tank_mid.flt tower.FLT tower.flt
	               truck.FLT truck_hi.flt truck_lo.flt"

	# tvkdump: headers of odd values, a model, samples, files of other
	# kinds, files too short or missing.
	local f
	for f in header1.tvk header2.tvk header3.tvk header4.tvk model.tvk cube.tvk sphere.tvk \
	         every_kind.flt odd.lst short.tvk empty.tvk; do
		run_case "tvkdump_$f" "$f" 'tvkdump '"$f"'; echo "status $?"'
	done
	run_case tvkdump_missing "" 'tvkdump none.tvk; echo "status $?"; tvkdump; echo "status $?"'

	# Sarnic, one file: every record kind, a name that runs on past its
	# field, samples, foreign files.
	for f in every_kind.flt unended_name.flt tank_hi.flt tower.flt "${foreign[@]}"; do
		run_case "single_$f" "$f" 'Sarnic '"$f"' -s -oout.lst; echo "status $?"'
	done
	run_case unended_reference "unended.lst unended.FLT plain.flt lod.flt" \
		'Sarnic unended.lst; echo "status $?"'
	# Model lists, written anew and inserted into lists of every shape.
	run_case list_mode "$models" 'Sarnic models.lst; echo "status $?"'
	run_case samples_list "$samples" 'printf "1 tank.flt T\n2 truck.flt\n3 tower.flt W\n" >m.lst
		Sarnic m.lst -osamples.lst; echo "status $?"
		Sarnic m.lst -osamples.lst -i; echo "status $?"'
	for f in odd.lst big_first.lst cut.lst stub.lst; do
		run_case "insert_$f" "$models every_kind.flt $f" 'cp '"$f"' texture.lst
			Sarnic models.lst -i; echo "status $?"
			Sarnic every_kind.flt -s -i; echo "status $?"
			Sarnic every_kind.flt -s -I -o'"$f"'; echo "status $?"'
	done
	run_case insert_twice "$models every_kind.flt" 'Sarnic every_kind.flt -s; echo "status $?"
		cp texture.lst first.lst
		Sarnic every_kind.flt -s -i; echo "status $?"
		cmp first.lst texture.lst; echo "same $?"
		Sarnic models.lst -i; echo "status $?"'
	run_case failures "models.lst crate.FLT" 'Sarnic; echo "status $?"
		Sarnic none.flt -s; echo "status $?"
		Sarnic models.lst; echo "status $?"
		Sarnic models.lst -onone/out.lst; echo "status $?"'

	# lstdump: lists of every shape printed, checked and resolved in a
	# folder of their textures, and the lists Sarnic writes.
	if [ -n "$native_lstdump" ]; then
		for f in odd.lst big_first.lst cut.lst stub.lst problems.lst early.lst; do
			run_case "lstdump_$f" "$f" 'touch wood.rgb KIND3.RGB Z.rgb z.RGB
				lstdump '"$f"'; echo "status $?"
				lstdump -c '"$f"'; echo "status $?"
				lstdump -p . '"$f"'; echo "status $?"'
		done
		run_case lstdump_several "odd.lst cut.lst big_first.lst" \
			'lstdump odd.lst none.lst cut.lst big_first.lst; echo "status $?"'
		run_case lstdump_sarnic "$models" 'Sarnic models.lst; echo "status $?"
			touch wood.rgb NAILS.RGB shared.rgb steel.rgb
			lstdump texture.lst; echo "status $?"
			lstdump -c texture.lst; echo "status $?"
			lstdump -p . texture.lst; echo "status $?"'
	fi

	echo "$cases end-to-end cases, $differ differ"
	[ "$differ" -eq 0 ]
}

case $mode in
build) build ;;
unit) unit ;;
suite) "${3:?native test program}" --gtest_brief=1 ;;
e2e) e2e "$@" ;;
*) echo "unknown mode $mode" >&2; exit 2 ;;
esac
