#!/bin/sh
# Sets up, builds and runs every test, headless; prints ctest's summary.
# The data-handling modules (repository, record layouts, system data file) also run once under
# AddressSanitizer and UndefinedBehaviorSanitizer in a second build folder.
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
export QT_QPA_PLATFORM=offscreen

SANITIZED_TESTS="repository_tests records_tests sysfiles_tests organisation_files_tests message_catalogue_tests frame_text_tests long_texts_tests printing_tests host_services_tests recovery_tests process_command_tests"
[ -f build-sanitize/build.ninja ] ||
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPROCYRA_SANITIZE=ON >/dev/null
cmake --build build-sanitize --target $SANITIZED_TESTS sysfiles_dat
for t in $SANITIZED_TESTS; do
  echo "Sanitized run: $t"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build-sanitize/bin/$t --gtest_brief=1
done

cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
