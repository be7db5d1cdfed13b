#!/bin/sh
# Sets up, builds the optimised programs, libraries and benchmarks in build/, and starts the main
# program.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=build CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DPROCYRA_TESTS=OFF -DPROCYRA_SANITIZE=OFF" sh tools/setup.sh
# Where no integration server's tools are installed, the program reaches the stand-in tools program
# that the build puts in bin/jytools/.
if ! env | grep -q '^JyTools\.home42[0-9]='; then
  exec env "JyTools.home427=$(pwd)/build/bin/jytools/" build/bin/procyra "$@"
fi
exec build/bin/procyra "$@"
