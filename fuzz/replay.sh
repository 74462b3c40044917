#!/usr/bin/env bash
# Runs a libFuzzer target once on every file of the folders given (the
# committed seeds and the regression inputs kept by the campaign), with the
# campaign's memory limits, so that a fault found once stays fixed.
#   replay.sh FUZZER RSS-LIMIT-MB MALLOC-LIMIT-MB FOLDER...
# Folders that do not exist hold nothing. Files are passed one by one rather
# than as a corpus folder, so that each is run whole, whatever its length.
set -euo pipefail

fuzzer=$1 rss=$2 malloc=$3
shift 3
files=()
for dir in "$@"; do
	[ -d "$dir" ] || continue
	while IFS= read -r -d '' f; do
		files+=("$f")
	done < <(find "$dir" -type f ! -name '.*' -print0 | sort -z)
done
if [ ${#files[@]} -eq 0 ]; then
	echo "no inputs to replay"
	exit 0
fi
# libFuzzer stops at the first input that fails and names it.
exec "$fuzzer" -rss_limit_mb="$rss" -malloc_limit_mb="$malloc" -timeout=60 "${files[@]}"
