#!/bin/sh
# Whether a unit libFuzzer reported as slow is a finding. The fuzz runs share the machine, so a
# harness starved of a core may take a unit for slow that is not: the unit is run again alone,
# bounded by CPU time (not wall time), and is a finding only when it is still slow then (or fails).
# A seed or reproducer of the tree is never a finding for its speed alone. Prints one word:
#   finding  slow, or failing, when run alone
#   load     within the CPU time alone: slow only beside other work
#   seed     one of the tree's inputs (not run again)
#   sh tools/fuzz_slow_unit.sh HARNESS UNIT TREE_FOLDERS [CPU_SECONDS]
# TREE_FOLDERS: the folders of the seeds and reproducers, separated by ':'.
set -e
harness="$1"
unit="$2"
seeds="$3"
limit="${4:-10}"

sum=$(sha1sum <"$unit" | cut -d' ' -f1)
old_ifs=$IFS
IFS=:
for folder in $seeds; do
  if [ -d "$folder" ] && find "$folder" -type f -exec sha1sum {} + | cut -d' ' -f1 | grep -qx "$sum"; then
    echo seed
    exit 0
  fi
done
IFS=$old_ifs
# Past the limit the kernel ends the run (SIGXCPU, or SIGKILL at the hard limit): not a success.
# The subshell waits for the harness (no exec), so its note of a killed run goes to /dev/null too.
if (ulimit -t "$limit" && "$harness" "$unit"; status=$?; exit $status) >/dev/null 2>&1; then
  echo load
else
  echo finding
fi
