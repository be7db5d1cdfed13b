#!/bin/sh
# What the test command costs to build: clones this checkout's HEAD into a fresh folder beside it,
# runs the README's test command there with the compiler cache off, and prints the CPU seconds of
# the build steps (from Ninja's log: compiles, links and the longest compile apart), the lines of
# C++ and the CPU seconds per 1,000 lines, and the wall time of the tests and of the whole test
# command. The clone is removed afterwards.
#
#   sh tools/build_cost.sh            all cores
#   sh tools/build_cost.sh --cores 2  pinned to the first two cores, as on a small CI machine
set -e
cd "$(dirname "$0")/.."
top=$(pwd)

cores=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    *) echo "usage: sh tools/build_cost.sh [--cores N]" >&2; exit 2 ;;
  esac
done

clone="$top/../.build-cost-$$"
trap '[ -n "$KEEP_CLONE" ] || rm -rf "$clone"' EXIT
git clone -q "$top" "$clone"
cd "$clone"

pin=""
if [ -n "$cores" ]; then
  pin="taskset -c 0-$((cores - 1))"
fi

log="$clone/test-command.log"
start=$(date +%s)
status=0
# On all cores: one compile per core, so that a step's duration in the log is its CPU time, not time
# spent waiting. Pinned to fewer cores: the build tool's own choice, as CI runs it.
jobs="CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)"
[ -z "$cores" ] || jobs=""
env $jobs CCACHE_DISABLE=1 $pin sh tools/test.sh >"$log" 2>&1 || status=$?
end=$(date +%s)

# Ninja's log: start and end in milliseconds, then the output. Objects are compiles; libraries and
# programs are links; the rest (generated data files) is counted with the total only.
steps=build-test/.ninja_log
cpu=$(awk 'NR > 1 { ms += $2 - $1 } END { printf "%.0f", ms / 1000 }' "$steps")
compile=$(awk 'NR > 1 && $4 ~ /\.o$/ { ms += $2 - $1 } END { printf "%.0f", ms / 1000 }' "$steps")
link=$(awk 'NR > 1 && ($4 ~ /\.so$/ || $4 ~ /\.a$/ || ($4 ~ /^bin\// && $4 !~ /\.[A-Za-z]+$/)) { ms += $2 - $1 } END { printf "%.0f", ms / 1000 }' "$steps")
longest=$(awk 'NR > 1 && $4 ~ /\.o$/ && $2 - $1 > ms { ms = $2 - $1; o = $4 } END { printf "%.0f seconds, %s", ms / 1000, o }' "$steps")
tests=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$log")
lines=$(git ls-files '*.cpp' '*.h' | xargs cat | wc -l)
echo "build steps:        $cpu CPU seconds"
echo "  compiles:         $compile CPU seconds"
echo "  links:            $link CPU seconds"
echo "  longest compile:  $longest"
echo "lines of C++:       $lines"
awk -v c="$cpu" -v l="$lines" 'BEGIN { printf "per 1,000 lines:    %.1f CPU seconds\n", c * 1000 / l }'
echo "tests:              ${tests:-?} seconds wall"
echo "test command:       $((end - start)) seconds wall${cores:+ on $cores cores}"
tail -n 3 "$log" | sed 's/^/  /'
if [ "$status" -ne 0 ]; then
  echo "the test command failed ($status); its log:" >&2
  tail -n 40 "$log" >&2
  exit "$status"
fi
