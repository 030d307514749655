#!/bin/sh
# Builds the programs and shows the bundled example art in the viewer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vorlascope
exec build/viewer/vorlascope "$@" examples/moonlake.ans
