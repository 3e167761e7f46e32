#!/usr/bin/env bash
# Draws the program's icon, 32 x 32: two stacked documents with an arrow
# from the back one to the front one. Needs ImageMagick's convert.
set -euo pipefail
out=${1:-"$(dirname "$0")/vorlanik.png"}

convert -size 32x32 xc:none \
    -stroke '#44546a' -strokewidth 1 \
    -fill '#dfe6ee' -draw 'polygon 2.5,2.5 15.5,2.5 19.5,6.5 19.5,22.5 2.5,22.5' \
    -fill '#b9c6d4' -draw 'polygon 15.5,2.5 15.5,6.5 19.5,6.5' \
    -stroke '#8a9bb0' -draw 'line 5,10 16,10' -draw 'line 5,13 16,13' -draw 'line 5,16 12,16' \
    -stroke '#2f4f7f' -fill '#ffffff' -draw 'polygon 12.5,9.5 25.5,9.5 29.5,13.5 29.5,29.5 12.5,29.5' \
    -fill '#c9d7ea' -draw 'polygon 25.5,9.5 25.5,13.5 29.5,13.5' \
    -stroke '#8a9bb0' -draw 'line 15,17 26,17' -draw 'line 15,20 26,20' -draw 'line 15,23 22,23' \
    -stroke '#1e7b34' -strokewidth 2 -draw 'line 3,27 9,27' \
    -stroke none -fill '#1e7b34' -draw 'polygon 8,23.5 12,27 8,30.5' \
    -depth 8 -define png:color-type=6 "$out"
