#!/usr/bin/env bash
# Rebuilds samples/flt from the generator: regenerate.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target make_flt_samples -j 2
rm -f "$root"/samples/flt/*.flt "$root"/samples/flt/*.FLT "$root"/samples/flt/models.lst
"$build/tools/flt_samples/make_flt_samples" "$root/samples/flt"
ls -l "$root/samples/flt"
