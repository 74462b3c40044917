#!/usr/bin/env bash
# Every Xvfb that a test, the demo or a benchmark starts runs with
# -noreset: SDL 1.2 connects twice, and a server that resets when its last
# client leaves drops the second connection now and then, so gyrel fails
# to start. Shell scripts and CMake files are read command by command
# (continued lines joined); a C or C++ source that names Xvfb as a program
# must pass -noreset somewhere.
#   xvfb_noreset.sh SOURCE-DIR
set -euo pipefail
cd "$1"
if git rev-parse --show-toplevel >/dev/null 2>&1; then
	mapfile -t files < <(git ls-files --cached --others --exclude-standard)
else
	mapfile -t files < <(find . -path './build*' -prune -o -type f -print)
fi

failed=0
for f in "${files[@]}"; do
	[ -f "$f" ] || continue
	case $f in
	*.sh | *.cmake | *CMakeLists.txt | setup.sh)
		awk -v file="$f" '
		/\\$/ { line = line substr($0, 1, length($0) - 1) " "; next }
		{ line = line $0 }
		{
			cmd = line; line = ""
			if (cmd ~ /^[ \t]*#/) next
			# Only where a command starts: "command -v Xvfb" starts none.
			if (cmd ~ /(^|[;&|({]|[ \t](then|do|else|exec))[ \t]*(Xvfb|xvfb-run)([ \t]|$)/ &&
			    cmd !~ /-noreset/) {
				print "FAIL: " file ": Xvfb started without -noreset: " cmd
				bad = 1
			}
		}
		END { exit bad }
		' "$f" >&2 || failed=1
		;;
	*.c | *.cpp | *.h)
		if grep -q '"Xvfb"\|"xvfb-run"' "$f" && ! grep -q -- '-noreset' "$f"; then
			echo "FAIL: $f: starts Xvfb without -noreset" >&2
			failed=1
		fi
		;;
	esac
done
exit $failed
