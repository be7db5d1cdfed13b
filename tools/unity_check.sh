#!/bin/sh
# Proves that sources compile alone, outside their target's unity batch (-DCMAKE_UNITY_BUILD=OFF).
#   sh tools/unity_check.sh [--current LIST] [--build DIR] [--list FILE] [--source DIR] [-j N]
# compiles, with their targets' own flags, the sources whose "target source" line is not in the
# list that the last check passed with (tools/unity_sources.list): those added or moved since. With
# --current (a build's unity_sources.list) it stops at once when that list adds nothing. Without
# a recorded list it compiles nothing and ends with 77 (skipped).
#   sh tools/unity_check.sh --record [-j N]
# compiles every source alone and, when all compile, rewrites tools/unity_sources.list.
# The build folder (default build-unity-off/) is configured Debug, tests on, unity build off.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")
list=""
build=""
current=""
record=0
jobs=2
while [ $# -gt 0 ]; do
  case "$1" in
    --record) record=1 ;;
    --current) current=$2; shift ;;
    --build) build=$2; shift ;;
    --list) list=$2; shift ;;
    --source) source=$2; shift ;;
    -j) jobs=$2; shift ;;
    *) echo "unity_check: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$list" ] || list=$source/tools/unity_sources.list
[ -n "$build" ] || build=$source/build-unity-off
if [ $record = 0 ] && [ ! -f "$list" ]; then
  # Without a full check to start from every source would be new: compiling all on every run is the
  # recording's work, not the entry's.
  echo "unity_check: $list is missing; record it with sh tools/unity_check.sh --record"
  exit 77
fi
known=$(mktemp)
trap 'rm -f "$known" "$known.new" "$known.objects"' EXIT
if [ -f "$list" ]; then sort "$list" > "$known"; else : > "$known"; fi

if [ $record = 0 ] && [ -n "$current" ]; then
  if [ -z "$(sort "$current" | comm -23 - "$known")" ]; then
    echo "unity_check: no source added or moved since the last check"
    exit 0
  fi
fi

mkdir -p "$build"
if ! cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DPROCYRA_TESTS=ON > "$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "unity_check: the configuration without unity build failed" >&2
  exit 1
fi
if [ $record = 1 ]; then
  sort "$build/unity_sources.list" > "$known.new"
else
  sort "$build/unity_sources.list" | comm -23 - "$known" > "$known.new"
fi
count=$(grep -c . "$known.new" || true)
if [ "$count" = 0 ]; then
  echo "unity_check: no source added or moved since the last check"
  exit 0
fi
echo "unity_check: compiling $count sources alone"

# The object of each "target source" line, from the build's compile commands.
python3 - "$build" "$source" "$known.new" > "$known.objects" <<'PY'
import json, os, shlex, sys
build, source, wanted = sys.argv[1], sys.argv[2], sys.argv[3]
objects = {}
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    words = shlex.split(entry["command"])
    output = os.path.normpath(os.path.join(entry["directory"], words[words.index("-o") + 1]))
    objects.setdefault(os.path.realpath(entry["file"]), []).append(os.path.relpath(output, build))
missing = []
for line in open(wanted):
    target, path = line.split()
    mark = "CMakeFiles/%s.dir/" % target
    found = [o for o in objects.get(os.path.realpath(os.path.join(source, path)), []) if mark in o]
    if not found:
        missing.append(line.strip())
    print("\n".join(found))
if missing:
    sys.stderr.write("unity_check: no compile command for: %s\n" % ", ".join(missing))
    sys.exit(1)
PY

if ! xargs ninja -C "$build" -k 0 -j "$jobs" < "$known.objects" > "$build/compile.log" 2>&1; then
  grep -A30 "^FAILED:" "$build/compile.log" | head -200 >&2
  echo "unity_check: these sources do not compile alone (outside their unity batch):" >&2
  sed -n 's/^FAILED: //p' "$build/compile.log" >&2
  exit 1
fi
if [ $record = 1 ]; then
  cp "$known.new" "$list"
  echo "unity_check: every source compiles alone; $list rewritten"
else
  echo "unity_check: the $count added or moved sources compile alone"
fi
