#!/bin/sh
# The check of static libraries linked into two shared libraries, on a small project: each case
# configures or stops, and a stop names the static library and both shared libraries.
#   sh run_fixture.sh <checkout> <scratch folder>
set -u
checkout=$1
work=$2
rm -rf "$work"
failed=0
# case, expected result, the line the stop must show
while read -r case expect names; do
  if cmake -S "$checkout/tools/link_check/tests/fixture" -B "$work" -DCHECKS="$checkout/tools/link_check" \
      -DCASE="$case" > "$work.log" 2>&1; then
    result=configures
  else
    result=stops
  fi
  if [ "$result" != "$expect" ]; then
    echo "FAILED: $case $result, expected $expect"; cat "$work.log"; failed=1
  elif [ "$expect" = stops ] && ! grep -q "^ *$names\$" "$work.log"; then
    echo "FAILED: $case does not name \"$names\""; cat "$work.log"; failed=1
  fi
done <<'CASES'
both_link stops s: a, b
copy_per_library configures
copy_in_two_parts stops s: a, b
passed_on stops s: a, b
passed_through_a_static_library stops s: a, b
headers_passed_on configures
part_holds configures
CASES
rm -rf "$work" "$work.log"
[ $failed = 0 ] && echo "static copies fixture: passed"
exit $failed
