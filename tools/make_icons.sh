#!/usr/bin/env bash
# Draws the program's icons with ImageMagick into data/icons:
#   kopa-N.png           the game piece (a circle above a triangle, yellow,
#                        outlined in black) on a blue ground
#   kopa-document-N.png  a page of a document
# for N = 16, 32, 48, 64, 128 and 256. The shapes are laid out on a 256-unit
# grid and drawn afresh at every size, so the small ones stay sharp.
set -euo pipefail
cd "$(dirname "$0")/.."
out=data/icons
mkdir -p "$out"

# s UNITS: the grid value scaled to the current size, as a decimal.
s() { awk -v v="$1" -v n="$size" 'BEGIN { printf "%.2f", v * n / 256 }'; }

for size in 16 32 48 64 128 256; do
  stroke=$(awk -v n="$size" 'BEGIN { w = n / 32; if (w < 1) w = 1; printf "%.2f", w }')
  radius=$(s 36)
  convert -size "${size}x${size}" xc:none \
    -fill '#1f4fd0' -stroke none \
    -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $radius,$radius" \
    -fill '#ffd800' -stroke black -strokewidth "$stroke" \
    -draw "polygon $(s 128),$(s 92) $(s 204),$(s 228) $(s 52),$(s 228)" \
    -draw "circle $(s 128),$(s 82) $(s 128),$(s 30)" \
    -define png:exclude-chunks=date,time -strip "PNG32:$out/kopa-$size.png"

  convert -size "${size}x${size}" xc:none \
    -fill white -stroke black -strokewidth "$stroke" \
    -draw "polygon $(s 44),$(s 12) $(s 164),$(s 12) $(s 212),$(s 60) $(s 212),$(s 244) $(s 44),$(s 244)" \
    -fill '#d8d8d8' \
    -draw "polygon $(s 164),$(s 12) $(s 164),$(s 60) $(s 212),$(s 60)" \
    -stroke '#5070a0' -strokewidth "$stroke" \
    -draw "line $(s 76),$(s 100) $(s 180),$(s 100)" \
    -draw "line $(s 76),$(s 140) $(s 180),$(s 140)" \
    -draw "line $(s 76),$(s 180) $(s 180),$(s 180)" \
    -draw "line $(s 76),$(s 212) $(s 148),$(s 212)" \
    -define png:exclude-chunks=date,time -strip "PNG32:$out/kopa-document-$size.png"
done
echo "icons written to $out"
