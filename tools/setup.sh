#!/bin/sh
# Installs what the build needs and this machine lacks (quiet when all is there), then configures and
# builds. Used by run.sh, test.sh and fuzz.sh: BUILD_DIR names the build folder, CMAKE_ARGS its
# configuration, BUILD_TARGETS (optional) the targets to build instead of all.
set -e
cd "$(dirname "$0")/.."

PACKAGES="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-qpa-plugins libxml2-dev libxslt1-dev
libgtest-dev googletest libgmock-dev libbenchmark-dev poppler-utils fonts-dejavu-core xvfb
libcups2-dev cups-daemon libxml2-utils python3-xmlschema libxcb1-dev libxlsxwriter-dev libzip-dev unrtf mold tzdata
python3-openpyxl pxlib-dev libreoffice-calc-nogui libreoffice-writer-nogui"
# SQLite is only the benchmark's yardstick: a build without benchmarks does not need it.
case "$CMAKE_ARGS" in
  *PROCYRA_BENCHMARKS=OFF*) ;;
  *) PACKAGES="$PACKAGES libsqlite3-dev" ;;
esac
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja $CMAKE_ARGS >/dev/null
cmake --build "$BUILD_DIR" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
