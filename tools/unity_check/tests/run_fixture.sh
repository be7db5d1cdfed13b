#!/bin/sh
# The unity check on a small project: a source that compiles only inside its unity batch fails the
# check once it is added to the list's target, a list that already holds it is not compiled again,
# and the source that declares what it uses passes and is recorded.
#   sh run_fixture.sh <checkout> <scratch folder>
set -u
checkout=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cp -r "$checkout/tools/unity_check/tests/fixture" "$work/source"
export PROCYRA_CHECKOUT="$checkout"
check() { sh "$checkout/tools/unity_check.sh" --source "$work/source" --list "$work/list" --build "$work/build" -j 1 "$@"; }
fail() { echo "FAILED: $*"; exit 1; }

# Inside its batch the target compiles.
cmake -S "$work/source" -B "$work/unity" -G Ninja -DCMAKE_UNITY_BUILD=ON > "$work/unity.log" 2>&1 \
  && ninja -C "$work/unity" > "$work/unity_build.log" 2>&1 || fail "the fixture does not compile as one batch"

# Without a recorded list nothing is compiled and the entry is skipped (77).
check > "$work/out0" 2>&1
[ $? = 77 ] || fail "without a list: $(cat "$work/out0")"

# Only first.cpp was checked: second.cpp is new, compiled alone, and fails the check by name.
printf 'fixture first.cpp\n' > "$work/list"
check > "$work/out1" 2>&1 && fail "a source that compiles only inside its batch passed: $(cat "$work/out1")"
grep -q "second.cpp" "$work/out1" || fail "the failure does not name second.cpp: $(cat "$work/out1")"
grep -q "first.cpp.o" "$work/out1" && fail "first.cpp, already checked, was compiled again"

# A list that holds both compiles nothing; the list of a build that adds nothing stops at once.
printf 'fixture first.cpp\nfixture second.cpp\n' > "$work/list"
check > "$work/out2" 2>&1 || fail "nothing added, yet the check failed: $(cat "$work/out2")"
grep -q "no source added or moved" "$work/out2" || fail "unexpected: $(cat "$work/out2")"
check --current "$work/list" > "$work/out3" 2>&1 || fail "the current list adds nothing: $(cat "$work/out3")"

# Moved to another target, the source is checked again.
printf 'fixture first.cpp\nother second.cpp\n' > "$work/list"
check > "$work/out4" 2>&1 && fail "a moved source was not checked"

# Declaring what it uses, second.cpp compiles alone; --record writes the list of both.
printf 'int Doubled(int value);\n' | cat - "$checkout/tools/unity_check/tests/fixture/second.cpp" > "$work/source/second.cpp"
printf 'int Doubled(int value) { return value * 2; }\nint First(int value) { return Doubled(value); }\n' > "$work/source/first.cpp"
check --record > "$work/out5" 2>&1 || fail "the mended fixture failed: $(cat "$work/out5")"
[ "$(cat "$work/list")" = "$(printf 'fixture first.cpp\nfixture second.cpp')" ] || fail "recorded: $(cat "$work/list")"
rm -rf "$work"
echo "unity check fixture: passed"
