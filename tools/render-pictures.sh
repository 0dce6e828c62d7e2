#!/bin/sh
# Renders the program's pictures from their SVG sources in res/pictures and
# writes the icon file for Windows. The PNG and ICO results are kept in the
# repository, so a build needs none of these tools; run this script after
# changing an SVG source and commit its results.
#
# Needs: rsvg-convert (librsvg2-bin), python3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
pics="$root/res/pictures"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render-pictures.sh: rsvg-convert not found (package librsvg2-bin)" >&2
    exit 1
}

render() { # SOURCE SIZE OUTPUT
    rsvg-convert --width "$2" --height "$2" --format png \
        --output "$3" "$1"
}

# The Close button's picture, drawn on its 16 px grid; twice that for
# screens scaled by 2 and more, where each grid pixel becomes 2 x 2.
render "$pics/btn_close.svg" 16 "$pics/btn_close.png"
render "$pics/btn_close.svg" 32 "$pics/btn_close@2x.png"

# The application icon: the full drawing for the large sizes, the
# simplified one for 32 and 16 px.
for size in 256 128 64 48; do
    render "$pics/mainicon.svg" "$size" "$pics/mainicon-$size.png"
done
for size in 32 16; do
    render "$pics/mainicon-small.svg" "$size" "$pics/mainicon-$size.png"
done

python3 "$root/tools/make-ico.py" "$pics/mainicon.ico" \
    "$pics/mainicon-256.png" "$pics/mainicon-128.png" "$pics/mainicon-64.png" \
    "$pics/mainicon-48.png" "$pics/mainicon-32.png" "$pics/mainicon-16.png"

echo "render-pictures.sh: pictures written to $pics"
