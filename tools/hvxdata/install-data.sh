#!/usr/bin/env bash
# Generates the six data files with the built hvxdata and installs them into the plug-in's
# data folder (default /opt/Orlem/HalvoxKORVO2). Only the install step uses sudo, and only
# when the folder is not writable by the calling user.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${HALVOX_BUILD_DIR:-build}"
TARGET="${1:-/opt/Orlem/HalvoxKORVO2}"

STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT
"$BUILD_DIR/tools/hvxdata/hvxdata" "$STAGE"

existing="$TARGET"
while [ ! -e "$existing" ]; do existing="$(dirname "$existing")"; done
SUDO=""
if [ "$(id -u)" -ne 0 ] && [ ! -w "$existing" ]; then SUDO="sudo"; fi
$SUDO install -d -m 755 "$TARGET"
$SUDO install -m 644 "$STAGE"/HVXdata*.dat "$TARGET"/
echo "Installed the data files into $TARGET"
