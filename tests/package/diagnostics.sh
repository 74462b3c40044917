#!/usr/bin/env bash
# Every message that the programs print, in a table of runs that reach
# them, stands word for word under DIAGNOSTICS in the program's manual page
# as mandoc renders it (an argument there stands for any text), and the
# messages that a page quotes whole are the ones the programs print. Each
# program given is run.
#   diagnostics.sh MAN-DIR SAMPLES-DIR [gyrel=PATH] [tvkdump=PATH] [Sarnic=PATH] [tvkconv=PATH]
#                  [tvkinfo=PATH] [lstdump=PATH] [tvkshot=PATH]
set -euo pipefail
man=$(realpath "$1")
samples=$(realpath "$2")
shift 2
declare -A program
for arg in "$@"; do
	program[${arg%%=*}]=$(realpath "${arg#*=}")
done
work=$(mktemp -d "${TMPDIR:-/tmp}/diagnostics.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The DIAGNOSTICS section as a reader sees it: rendered by mandoc, wide
# enough that no line wraps, so each paragraph, list head and display line
# is one line, its indentation dropped. What mandoc drops or changes (a
# word read as a macro, say) is missing here too.
render() {
	mandoc -T ascii -O width=1000 "$1" | perl -ne '
		chomp;
		(my $plain = $_) =~ s/.\x08//g;
		if ($plain =~ /^\S/) { $on = $plain eq "DIAGNOSTICS"; next }
		next unless $on;
		s/^[ \t]+//;
		print "$_\n" if length;
	'
}

# patterns PAGE: extended regular expressions for the rendered lines of
# the page's DIAGNOSTICS section. Bold and plain text stand as they are, an
# underlined run (an argument) for any text. A list head may share its line
# with its description, after a run of blanks, so the part of a line before
# such a run stands as well.
patterns() {
	render "$1" | perl -ne '
		chomp;
		my ($out, $arg) = ("", 0);
		while (length) {
			if (s/^(.)\x08\1//s || !s/^_\x08(.)//s && s/^(.)//s) {
				(my $c = $1) =~ s/([][\\.^\$*+?(){}|])/\\$1/;
				$out .= $c;
				$arg = 0;
			} elsif (!$arg) {
				$out .= ".*";
				$arg = 1;
			}
		}
		print "^$out\$\n";
		print "^$1\$\n" if $out =~ /^(.*?)(  |\t)/;
	'
}

# text PAGE: the rendered DIAGNOSTICS section as one line, its spaces
# squeezed, to find the messages it quotes.
text() {
	render "$1" | sed 's/.\x08//g' | tr -s ' \t\n' '   '
}

failed=0
# expect PAGE FILE: every non-empty line of FILE matches a message of PAGE.
expect() {
	local page=$1 file=$2 line
	patterns "$man/$page" >"$work/patterns"
	while IFS= read -r line; do
		line=${line#$'\t'}
		[ -n "$line" ] || continue
		if ! grep -qEf "$work/patterns" <<<"$line"; then
			echo "FAIL: $page does not give the message: $line" >&2
			failed=1
		fi
	done <"$file"
}

# quoted PAGE FILE: every non-empty line of FILE stands whole, word for
# word, in PAGE as rendered: the page quotes these very messages.
quoted() {
	local page=$1 file=$2 line
	text "$man/$page" >"$work/text"
	while IFS= read -r line; do
		[ -n "$line" ] || continue
		line=$(tr -s ' ' <<<"$line")
		if ! grep -qF -- "$line" "$work/text"; then
			echo "FAIL: $page does not quote the message: $line" >&2
			failed=1
		fi
	done <"$file"
}

# run NAME PAGE STREAM COMMAND...: runs COMMAND in the work folder and
# checks what it printed on STREAM (out or err) against PAGE.
run() {
	local name=$1 page=$2 stream=$3
	shift 3
	(cd "$work" && "$@" >"$work/$name.out" 2>"$work/$name.err") || true
	expect "$page" "$work/$name.$stream"
}

# Under their own names, as a user runs them from PATH.
bin=$work/bin
mkdir "$bin"
for name in "${!program[@]}"; do
	ln -s "${program[$name]}" "$bin/$name"
done
export PATH=$bin:$PATH
built() { [ -n "${program[$1]:-}" ]; }
cp -r "$samples/." "$work/"
head -c 100 "$work/cube.tvk" >"$work/short.tvk"
mkdir "$work/folder.tvk"

if built gyrel; then
	run gyrel_usage gyrel.1 err gyrel
	run gyrel_unreadable gyrel.1 err gyrel nosuch.tvk
	run gyrel_refused gyrel.1 err gyrel short.tvk
	run gyrel_dummy gyrel.1 err env SDL_VIDEODRIVER=dummy gyrel cube.tvk
	# Without a display: SDL's text-mode driver, which has no OpenGL.
	run gyrel_no_display gyrel.1 err env -u DISPLAY -u SDL_VIDEODRIVER gyrel cube.tvk
	quoted gyrel.1 "$work/gyrel_no_display.err"
	run gyrel_no_driver gyrel.1 err env -u DISPLAY SDL_VIDEODRIVER=x11 gyrel cube.tvk
	quoted gyrel.1 "$work/gyrel_no_driver.err"
fi

if built tvkdump; then
	run tvkdump_usage tvkdump.1 err tvkdump
	run tvkdump_fopen tvkdump.1 err tvkdump nosuch.tvk
	run tvkdump_fread tvkdump.1 err tvkdump short.tvk
	quoted tvkdump.1 "$work/tvkdump_fread.err"
	run tvkdump_full tvkdump.1 err sh -c 'tvkdump cube.tvk >/dev/full'
	quoted tvkdump.1 "$work/tvkdump_full.err"
fi

if built Sarnic; then
	run sarnic_usage Sarnic.1 out Sarnic
	run sarnic_input Sarnic.1 out Sarnic nosuch.lst
	run sarnic_output Sarnic.1 out Sarnic flt/models.lst -o
	run sarnic_list Sarnic.1 out sh -c 'cd flt && Sarnic models.lst -o../t.lst'
	grep -q '^Done$' "$work/sarnic_list.out" || { echo "FAIL: Sarnic did not finish" >&2; failed=1; }
	grep -q 'Processing LOD' "$work/sarnic_list.out" ||
		{ echo "FAIL: the samples no longer show a level-of-detail line" >&2; failed=1; }
	# The notes: texture palette records (opcode 64, 216 bytes, the name 4
	# bytes in) whose names are cut, one onto the other; and a master file
	# that two files match in any case.
	palette() { printf '\0\100\0\330%s' "$1"; head -c $((212 - ${#1})) /dev/zero; }
	{ palette building_facade_north_side_variant_A.jpg
	  palette building_facade_north_side_variant_B.jpg; } >"$work/long.flt"
	run sarnic_cut Sarnic.1 err Sarnic long.flt -s -olong.lst
	mkdir "$work/twice"
	touch "$work/twice/Twice.flt" "$work/twice/twice.Flt"
	echo "1 twice.flt" >"$work/twice/models.lst"
	run sarnic_twice Sarnic.1 err sh -c 'cd twice && Sarnic models.lst'
	[ "$(wc -l <"$work/sarnic_cut.err")" -eq 2 ] && [ -s "$work/sarnic_twice.err" ] ||
		{ echo "FAIL: Sarnic gave no notes" >&2; failed=1; }
fi

if built tvkconv; then
	run tvkconv_usage tvkconv.1 err tvkconv
	run tvkconv_radius tvkconv.1 err tvkconv -r x cube.obj c.tvk
	run tvkconv_missing tvkconv.1 err tvkconv nosuch.obj c.tvk
	run tvkconv_format tvkconv.1 err tvkconv cube.tvk c.xyz
	run tvkconv_list tvkconv.1 err tvkconv -l nosuch.lst cube.obj c.tvk
	printf 'abcd' >"$work/short.lst"
	run tvkconv_short_list tvkconv.1 err tvkconv -l short.lst cube.obj c.tvk
	printf '\0\0\0\0\377\377\377\377' >"$work/empty.lst"
	run tvkconv_list_numbers tvkconv.1 err tvkconv -l empty.lst cube.obj c.tvk
	run tvkconv_list_files tvkconv.1 err tvkconv -l empty.lst -p . cube.tvk c.obj
	grep -q "is not in empty.lst" "$work/tvkconv_list_files.err" || { echo "FAIL: tvkconv -l gave no note" >&2; failed=1; }
	run tvkconv_centred tvkconv.1 err tvkconv -c cube.obj c.tvk
	printf 'v 2e7 0 0\nv 2e7 1 0\nv 2e7 0 1\nf 1 2 3\n' >"$work/far.obj"
	run tvkconv_far tvkconv.1 err tvkconv far.obj c.tvk
	# The loader's reasons after the file's name are those of tvk(5).
	for input in short.tvk folder.tvk; do
		run "tvkconv_$input" tvkconv.1 err tvkconv "$input" c.obj
		sed -n 's/^tvkconv: [^:]*: //p' "$work/tvkconv_$input.err" >"$work/reason"
		expect tvk.5 "$work/reason"
	done
fi
if built tvkinfo; then
	run tvkinfo_usage tvkinfo.1 err tvkinfo
	run tvkinfo_full tvkinfo.1 err sh -c 'tvkinfo cube.tvk >/dev/full'
	# The loader's reasons after the file's name are those of tvk(5).
	run tvkinfo_refused tvkinfo.1 err tvkinfo short.tvk folder.tvk nosuch.tvk
	sed -n 's/^tvkinfo: [^:]*: //p' "$work/tvkinfo_refused.err" >"$work/reason"
	expect tvk.5 "$work/reason"
fi
if built lstdump; then
	# Lists with every problem, written as little-endian words and 32-byte
	# names: duplicates, a cut name, a field without its zero, an
	# identifier not below the first word, and bytes after the end mark;
	# then one cut short, one whose -1 ends it early, and one whose
	# identifiers miss, repeat or name no single file.
	list() { perl -e 'print pack("l<", shift); print pack("l< a32", splice(@ARGV, 0, 2)) while @ARGV; print pack("l<", -1)' -- "$@"; }
	list 1 0 a.rgb 0 a.rgb 5 "$(printf '%031d' 0)" -3 "$(printf '%032d' 0)" >"$work/bad.lst"
	printf zz >>"$work/bad.lst"
	list -1 >"$work/negative.lst"
	head -c 50 "$work/bad.lst" >"$work/cut.lst"
	list 3 0 a.rgb -1 b.rgb 2 c.rgb >"$work/early.lst"
	list 9 2 cube.png 4 cube.png 5 CUBE.PNG 6 none.png 7 "" 8 a/b 8 x -2 y 9 dangling.png \
		>"$work/gap.lst"
	cp "$work/cube.png" "$work/Cube.png"
	ln -s nowhere "$work/dangling.png"
	head -c 2 "$work/bad.lst" >"$work/short.lst"
	run lstdump_usage lstdump.1 err lstdump
	run lstdump_unreadable lstdump.1 err lstdump nosuch.lst folder.tvk
	run lstdump_unended lstdump.1 err lstdump cut.lst short.lst
	run lstdump_check lstdump.1 err lstdump -c bad.lst negative.lst cut.lst early.lst
	run lstdump_paths lstdump.1 err lstdump -p . gap.lst
	run lstdump_full lstdump.1 err sh -c 'lstdump bad.lst >/dev/full'
fi
if built tvkshot; then
	run tvkshot_usage tvkshot.1 err tvkshot cube.tvk
	run tvkshot_size tvkshot.1 err tvkshot -s 0x0 cube.tvk c.png
	run tvkshot_frame tvkshot.1 err tvkshot -f 0 cube.tvk c.png
	run tvkshot_refused tvkshot.1 err tvkshot short.tvk c.png
	run tvkshot_texture tvkshot.1 err tvkshot cube.tvk c.png cube.obj
	run tvkshot_output tvkshot.1 err tvkshot cube.tvk folder.tvk
	sed -n 's/^tvkshot: short.tvk: //p' "$work/tvkshot_refused.err" >"$work/reason"
	expect tvk.5 "$work/reason"
fi
exit $failed
