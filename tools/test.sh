#!/bin/sh
# Sets up, builds everything once with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-test/, and runs every test headless under them; prints ctest's summary.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build-test CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DPROCYRA_SANITIZE=ON -DPROCYRA_TESTS=ON -DPROCYRA_BENCHMARKS=OFF" \
  sh tools/setup.sh

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-test
# As many tests at once as there are cores. No entry takes over about a minute alone on one core (the
# long programs run as several entries), so the limit holds on a machine loaded to three times its
# cores with room to spare.
ctest --output-on-failure -j"$(nproc)" --timeout 900
