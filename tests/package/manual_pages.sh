#!/usr/bin/env bash
# Each manual page: mandoc finds nothing above style level, and the page has
# every section a reader looks for.
#   manual_pages.sh PAGE...
set -euo pipefail

sections=(NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES DIAGNOSTICS "SEE ALSO")
failed=0
for page in "$@"; do
	if ! out=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$out" ]; then
		echo "FAIL: $page: mandoc reports:" >&2
		echo "$out" >&2
		failed=1
	fi
	for s in "${sections[@]}"; do
		grep -qx "\.Sh $s" "$page" || { echo "FAIL: $page has no $s section" >&2; failed=1; }
	done
done
exit $failed
