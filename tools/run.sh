#!/bin/sh
# Sets up, builds the optimised programs, libraries and benchmarks in build/, and starts the main
# program.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DPROCYRA_TESTS=OFF -DPROCYRA_SANITIZE=OFF" sh tools/setup.sh
exec build/bin/procyra "$@"
