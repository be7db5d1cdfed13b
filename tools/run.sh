#!/bin/sh
# Sets up, builds the optimised programs, libraries and benchmarks in build/, and starts the main
# program.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DPROCYRA_TESTS=OFF -DPROCYRA_SANITIZE=OFF" sh tools/setup.sh
# Where no integration server's tools are named in the environment, the program reaches the stand-in
# tools program that the build puts in bin/jytools/ itself.
exec build/bin/procyra "$@"
