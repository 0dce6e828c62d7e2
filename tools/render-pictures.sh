#!/bin/sh
# Renders the program's pictures from their SVG sources in res/pictures and
# writes the icon file for Windows. The PNG and ICO results are kept in the
# repository, so a build needs none of these tools; run this script after
# changing an SVG source and commit its results.
#
# Needs: rsvg-convert (librsvg2-bin), icotool (icoutils).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
pics="$root/res/pictures"

for tool in rsvg-convert:librsvg2-bin icotool:icoutils; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || {
        echo "render-pictures.sh: ${tool%%:*} not found (package ${tool#*:})" >&2
        exit 1
    }
done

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

# The icon file for Windows: the 256 px image stored as its PNG file (--raw),
# as Windows Vista and later read it; the smaller ones as 32-bit bitmaps,
# which every Windows reads, whose mask hides only the fully transparent
# pixels (--alpha-threshold 0), as their alpha does.
icotool --create --alpha-threshold 0 --output "$pics/mainicon.ico" \
    --raw "$pics/mainicon-256.png" "$pics/mainicon-128.png" "$pics/mainicon-64.png" \
    "$pics/mainicon-48.png" "$pics/mainicon-32.png" "$pics/mainicon-16.png"

echo "render-pictures.sh: pictures written to $pics"
