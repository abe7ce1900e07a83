#!/usr/bin/env bash
# Makes every PNG of resources/ (and the embedded SVG drawings) from the drawing program
# draw.py. Needs python3, python3-fonttools, librsvg2-bin (rsvg-convert) and fonts-lato; the
# results are committed, so building the plug-in needs none of them.
set -euo pipefail
ART="$(cd "$(dirname "$0")" && pwd)"
RES="$(dirname "$ART")"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

# Debian's interpreter, which sees python3-fonttools.
/usr/bin/python3 "$ART/draw.py" "$TMP"
while read -r name; do
  [ -n "$name" ] || continue
  rsvg-convert --format=png --output="$RES/$name.png" "$TMP/$name.svg"
done < "$TMP/manifest"
# rsvg-convert writes fully opaque images as RGB: give those an alpha channel too.
sed 's|$|.png|; s|^|'"$RES"'/|' "$TMP/manifest" | xargs /usr/bin/python3 "$ART/rgba.py"
echo "made $(wc -l < "$TMP/manifest") PNGs in $RES"
