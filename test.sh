#!/usr/bin/env bash
# Builds if needed, then runs every test; arguments go to ctest
# (./test.sh -LE slow leaves out the tests that take a minute or more).
set -euo pipefail
cd "$(dirname "$0")"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build -j "$(nproc)" --output-on-failure "$@"
