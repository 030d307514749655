#!/bin/sh
# Builds everything and runs all tests. With --sanitize, builds in build-asan with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
BUILD=build
EXTRA=""
if [ "${1:-}" = "--sanitize" ]; then
  BUILD=build-asan
  EXTRA="-DVORLA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
fi
# shellcheck disable=SC2086
cmake -S . -B "$BUILD" -G Ninja $EXTRA
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
