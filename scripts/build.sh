#!/usr/bin/env bash
# Configures and builds everything into build/ (or $HALVOX_BUILD_DIR), with all cores unless
# HALVOX_JOBS says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${HALVOX_BUILD_DIR:-build}"
# Everything, also when the folder was configured for the core alone before.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVOX_CORE_ONLY=OFF "$@"
cmake --build "$BUILD_DIR" -j"${HALVOX_JOBS:-$(nproc)}"
