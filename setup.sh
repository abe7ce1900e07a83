#!/usr/bin/env bash
# First command of the README: install packages, build everything, run the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh
scripts/build.sh
tools/hvxdata/install-data.sh   # the six data files, from the MIT KEMAR set, into /opt/Orlem/HalvoxKORVO2
echo
echo "Built: the audio core library (build/core/libhalvox_core.a) and its tests; data files installed."
