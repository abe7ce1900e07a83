#!/usr/bin/env bash
# Second command of the README: build (if needed) and run every test.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR="${HALVOX_BUILD_DIR:-build}"
scripts/build.sh >/dev/null
export HOME="$(mktemp -d)"   # tests never touch the user's real folders
# Tests that read the data files get freshly generated ones, never the installed set.
export HALVOX_TEST_DATA_DIR="${HALVOX_TEST_DATA_DIR:-$(mktemp -d)}"
"$BUILD_DIR/tools/hvxdata/hvxdata" "$HALVOX_TEST_DATA_DIR" >/dev/null
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
