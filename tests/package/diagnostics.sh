#!/usr/bin/env bash
# Every message that the programs print, in a table of runs that reach
# them, stands word for word under DIAGNOSTICS in the program's manual page
# (an argument there stands for any text). Each program given is run.
#   diagnostics.sh MAN-DIR SAMPLES-DIR [gyrel=PATH] [tvkdump=PATH] [Sarnic=PATH] [tvkconv=PATH]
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

# patterns PAGE: one extended regular expression per message the page's
# DIAGNOSTICS section gives: the heads of its items (Sy and No words taken
# as they stand, an Ar word as any text, Ns joining its neighbours) and its
# display and literal lines.
patterns() {
	awk '
	function quote(s) { gsub(/[][\\.^$*+?(){}|]/, "\\\\&", s); return s }
	function words(line,    out, tok, q, mode, glue, n, i, c, piece) {
		out = ""; mode = "text"; glue = 1
		n = length(line); i = 1
		while (i <= n) {
			c = substr(line, i, 1)
			if (c == " ") { i++; continue }
			if (c == "\"") {
				q = index(substr(line, i + 1), "\"")
				tok = substr(line, i + 1, q - 1); i += q + 1; quoted = 1
			} else {
				q = index(substr(line, i), " ")
				if (q == 0) q = n - i + 2
				tok = substr(line, i, q - 1); i += q; quoted = 0
			}
			if (!quoted && tok == "Ns") { glue = 1; continue }
			if (!quoted && (tok == "Sy" || tok == "No")) { mode = "text"; continue }
			if (!quoted && tok == "Ar") { mode = "arg"; continue }
			gsub(/\\&/, "", tok)
			gsub(/\\-/, "-", tok)
			piece = mode == "arg" ? ".*" : quote(tok)
			if (mode == "arg") mode = "text"
			# Closing punctuation sits against the word before it.
			if (!quoted && tok ~ /^[.,:;)]$/) glue = 1
			out = out (glue ? "" : " ") piece
			glue = 0
		}
		return out
	}
	/^\.Sh DIAGNOSTICS/ { on = 1; next }
	/^\.Sh / { on = 0 }
	!on { next }
	/^\.Bd -literal/ { literal = 1; next }
	/^\.Ed/ { literal = 0; next }
	literal { print "^" quote($0) "$"; next }
	/^\.It / { print "^" words(substr($0, 5)) "$"; next }
	/^\.Dl / { print "^" words(substr($0, 5)) "$" }
	' "$1"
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
fi

if built tvkdump; then
	run tvkdump_usage tvkdump.1 err tvkdump
	run tvkdump_fopen tvkdump.1 err tvkdump nosuch.tvk
	run tvkdump_fread tvkdump.1 err tvkdump short.tvk
	run tvkdump_full tvkdump.1 err sh -c 'tvkdump cube.tvk >/dev/full'
fi

if built Sarnic; then
	run sarnic_usage Sarnic.1 out Sarnic
	run sarnic_input Sarnic.1 out Sarnic nosuch.lst
	run sarnic_output Sarnic.1 out Sarnic flt/models.lst -o
	run sarnic_list Sarnic.1 out sh -c 'cd flt && Sarnic models.lst -o../t.lst'
	grep -q '^Done$' "$work/sarnic_list.out" || { echo "FAIL: Sarnic did not finish" >&2; failed=1; }
	grep -q 'Processing LOD' "$work/sarnic_list.out" ||
		{ echo "FAIL: the samples no longer show a level-of-detail line" >&2; failed=1; }
fi

if built tvkconv; then
	run tvkconv_usage tvkconv.1 err tvkconv
	run tvkconv_radius tvkconv.1 err tvkconv -r x cube.obj c.tvk
	run tvkconv_missing tvkconv.1 err tvkconv nosuch.obj c.tvk
	run tvkconv_format tvkconv.1 err tvkconv cube.tvk c.xyz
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
exit $failed
