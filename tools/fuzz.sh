#!/bin/sh
# Fuzzes the readers: builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, writes their seed corpora and the reproducers of the
# faults found so far, and runs each harness for SECONDS (default 60), JOBS at a time (default 4),
# at low priority so that the machine stays usable. Prints the executions of each harness; an input
# that crashes one, or breaks a property it checks, is kept in build-fuzz/findings/<harness>/ and
# makes the script fail (earlier runs' findings stay there but do not count). A unit libFuzzer
# reports as slow (SLOW_SECONDS, default 10) is run again alone after all runs, bounded by CPU time
# (tools/fuzz_slow_unit.sh): it counts only when it is slow alone too, and a seed or reproducer never
# counts for its speed; the others are set aside in build-fuzz/slow/<harness>/. An input the fuzzer
# made that runs past TIMEOUT_SECONDS (default 60) on the clock is a hang and a finding; the seeds
# and reproducers (the harness is told them), and libFuzzer's first, empty input that carries the
# harness's start, run without that clock, so a starved one never ends the run. The corpora grow in
# build-fuzz/corpus/<harness>/ from run to run; a run does not reread its corpus folder while it
# runs (-reload=0: each harness runs once, so nothing else adds to the folder meanwhile). The build runs CMAKE_BUILD_PARALLEL_LEVEL compile jobs
# at a time (default: half the cores, at least two, so that the machine stays usable).
#   sh tools/fuzz.sh [SECONDS] [HARNESS ...]
#   harnesses: sysfiles organisation process viewfile notes longtexts profiles otherorganisation umlmodel
#              xmlfile rulesetxml tovex srml umlstatemodels umlcomponents transformerinput diagramsection
#              layoutfile modelxmlimport modelxmlreaders tablefiles toolmodel umltextmodel archive settingsstore
#              currencyfiles conditiontext bitmapfiles oldorganisation processxml workbook modelfile
#              measureexpression toolsanswer sysfilescurrency kvl delimitedtext dbasetable nodeobject boschema tablepreferences sheetcells
#              paradoxtable stafffile gridtext templatefile documentationfiles
#              designflowfile monitordata formfile analysisparams reportfile formscript simloading
#              processxmlimport transformerrun boschemafile dataimportwriter simreportfile
set -e
cd "$(dirname "$0")/.."

# clang and its libFuzzer runtime (Debian 12 names), besides what every build needs.
FUZZ_PACKAGES="clang libclang-rt-14-dev"
missing=""
for p in $FUZZ_PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

SECONDS_EACH="${1:-60}"
[ $# -gt 0 ] && shift
HARNESSES="${*:-sysfiles organisation process viewfile notes longtexts profiles otherorganisation umlmodel xmlfile rulesetxml tovex srml umlstatemodels umlcomponents transformerinput diagramsection layoutfile modelxmlimport modelxmlreaders tablefiles toolmodel umltextmodel archive settingsstore currencyfiles conditiontext bitmapfiles oldorganisation processxml workbook modelfile measureexpression toolsanswer sysfilescurrency kvl delimitedtext dbasetable nodeobject boschema tablepreferences sheetcells paradoxtable stafffile gridtext templatefile documentationfiles designflowfile monitordata formfile analysisparams reportfile formscript simloading processxmlimport transformerrun boschemafile dataimportwriter simreportfile}"
JOBS="${JOBS:-4}"
SLOW_SECONDS="${SLOW_SECONDS:-10}"
TIMEOUT_SECONDS="${TIMEOUT_SECONDS:-60}"
OUT=build-fuzz

if [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
  CMAKE_BUILD_PARALLEL_LEVEL=$(( $(nproc 2>/dev/null || echo 2) / 2 ))
  [ "$CMAKE_BUILD_PARALLEL_LEVEL" -ge 2 ] || CMAKE_BUILD_PARALLEL_LEVEL=2
fi
export CMAKE_BUILD_PARALLEL_LEVEL

TARGETS="fuzz_seeds"
for h in $HARNESSES; do TARGETS="$TARGETS fuzz_$h"; done
BUILD_DIR=$OUT BUILD_TARGETS="$TARGETS" CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
-DCMAKE_BUILD_TYPE=Fuzz -DPROCYRA_SANITIZE=ON -DPROCYRA_FUZZ=ON -DPROCYRA_TESTS=OFF -DPROCYRA_BENCHMARKS=OFF" \
  nice -n 10 sh tools/setup.sh

rm -rf "$OUT/seeds" "$OUT/reproducers" "$OUT/logs"
mkdir -p "$OUT/logs"
# Findings of earlier runs stay for reading; only this run's count.
touch "$OUT/logs/started"
QT_QPA_PLATFORM=offscreen "$OUT/bin/fuzz_seeds" "$OUT"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export OUT SECONDS_EACH SLOW_SECONDS TIMEOUT_SECONDS
printf '%s\n' $HARNESSES | xargs -P "$JOBS" -I{} sh -c '
  h={}
  mkdir -p "$OUT/corpus/$h" "$OUT/findings/$h"
  mkdir -p "$OUT/seeds/$h" "$OUT/reproducers/$h"
  PROCYRA_FUZZ_TREE_INPUTS="$OUT/seeds/$h:$OUT/reproducers/$h" \
  nice -n 10 "$OUT/bin/fuzz_$h" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT_SECONDS" -rss_limit_mb=2048 -reload=0 -print_final_stats=1 \
    -report_slow_units="$SLOW_SECONDS" \
    -artifact_prefix="$OUT/findings/$h/" "$OUT/corpus/$h" "$OUT/seeds/$h" "$OUT/reproducers/$h" \
    >"$OUT/logs/$h.log" 2>&1 || true'

# The runs shared the machine: a slow unit is judged again alone, by CPU time.
for h in $HARNESSES; do
  find "$OUT/findings/$h" -type f -name 'slow-unit-*' -newer "$OUT/logs/started" | while read -r unit; do
    verdict=$(nice -n 10 sh tools/fuzz_slow_unit.sh "$OUT/bin/fuzz_$h" "$unit" "$OUT/seeds/$h:$OUT/reproducers/$h" "$SLOW_SECONDS")
    [ "$verdict" = finding ] && continue
    mkdir -p "$OUT/slow/$h"
    mv "$unit" "$OUT/slow/$h/"
    if [ "$verdict" = seed ]; then why="a seed or reproducer"; else why="within ${SLOW_SECONDS}s of CPU time alone"; fi
    echo "$h: slow unit $(basename "$unit") is no finding ($why), kept in $OUT/slow/$h"
  done
done

status=0
for h in $HARNESSES; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/logs/$h.log" | tail -n 1)
  findings=$(find "$OUT/findings/$h" -type f -newer "$OUT/logs/started" | wc -l)
  printf '%-13s %12s executions in %ss, %s findings\n' "$h" "${runs:-?}" "$SECONDS_EACH" "$findings"
  if [ "$findings" -ne 0 ] || [ -z "$runs" ]; then
    status=1
    echo "  see $OUT/logs/$h.log"
  fi
done
exit $status
