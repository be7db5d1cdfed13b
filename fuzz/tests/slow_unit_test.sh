#!/bin/sh
# The fuzz script's judgement of a slow unit (tools/fuzz_slow_unit.sh), with stand-in harnesses: one
# that waits on the clock without using the CPU, one that spins, one that fails, and a seed and a
# reproducer given to the spinning one. Each case names the harness and the word expected.
set -e
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds" "$work/reproducers"
printf 'seed input' >"$work/seeds/first"
printf 'found input' >"$work/reproducers/found"
printf 'other input' >"$work/unit"
cp "$work/seeds/first" "$work/seed-unit"
cp "$work/reproducers/found" "$work/reproducer-unit"
printf '#!/bin/sh\n[ -f "$1" ] || exit 3\nsleep 2\n' >"$work/waits"
printf '#!/bin/sh\nwhile :; do :; done\n' >"$work/spins"
printf '#!/bin/sh\nexit 1\n' >"$work/fails"
chmod +x "$work/waits" "$work/spins" "$work/fails"

failed=0
check() {
  got=$(sh "$script" "$work/$1" "$work/$2" "$work/seeds:$work/reproducers" 1)
  if [ "$got" != "$3" ]; then
    echo "FAIL: harness $1, unit $2: $got, expected $3"
    failed=1
  fi
}
check waits unit load         # two seconds on the clock, almost no CPU time: slow under load only
check spins unit finding      # ended at one second of CPU time: slow alone
check fails unit finding      # failing alone is a finding whatever the time
check spins seed-unit seed    # a seed is never a finding for its speed
check spins reproducer-unit seed  # nor is a reproducer
exit $failed
