#!/usr/bin/env bash
# First command of the README: install packages, build everything, run the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh
scripts/build.sh
tools/hvxdata/install-data.sh   # the six data files, from the MIT KEMAR set, into /opt/Orlem/HalvoxKORVO2
# The VST3 goes where Linux hosts look for it.
BUILD_DIR="${HALVOX_BUILD_DIR:-build}"
VST3="$BUILD_DIR/plugin/HalvoxKorvo2_artefacts/Release/VST3/Halvox Korvo 2.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Halvox Korvo 2.vst3"
cp -R "$VST3" "$HOME/.vst3/"
echo
echo "Built: the audio core library (build/core/libhalvox_core.a) and its tests; data files installed;"
echo "the plug-in: VST3 installed into ~/.vst3, Standalone in $BUILD_DIR/plugin/HalvoxKorvo2_artefacts/Release/Standalone."
# A first listen: a test signal circling the head once every 8 seconds, binaural, in a hall.
DEMO="$BUILD_DIR/demo/circling-concert-hall-binaural.wav"
mkdir -p "$(dirname "$DEMO")"
"$BUILD_DIR/tools/renderer/halvox-render" --quiet --test-signal 16 --orbit 8 \
  --set "VirtualAcoustics=Concert Hall 1" "$DEMO"
echo
echo "Demo: $DEMO (binaural, 48 kHz; listen on headphones)."
echo "Render your own files with $BUILD_DIR/tools/renderer/halvox-render (see its --help)."
