#!/usr/bin/env bash
# Draws the program's icons with ImageMagick into data/icons:
#   kopa-N.png           the game piece (a circle above a triangle, yellow,
#                        outlined in black) on a blue ground
#   kopa-document-N.png  a page of a document
# for N = 16, 32, 48, 64, 128 and 256 (the game piece also at 192 and 512,
# for the web page's manifest), and for the page
#   kopa-maskable-512.png  the piece on a ground that fills the square, within
#                          the middle circle a launcher's mask always keeps
#                          (radius 0.4 of the side)
#   kopa-touch-180.png     the same for a phone's home screen (apple-touch-icon),
#                          which rounds the corners itself
# The shapes are laid out on a 256-unit grid and drawn afresh at every size,
# so the small ones stay sharp.
set -euo pipefail
cd "$(dirname "$0")/.."
out=data/icons
mkdir -p "$out"

# s UNITS: the grid value scaled to the current size, as a decimal; the piece
# is drawn `shrink` times its size about the grid's middle.
shrink=1
s() { awk -v v="$1" -v n="$size" -v k="$shrink" 'BEGIN { printf "%.2f", (128 + (v - 128) * k) * n / 256 }'; }

# piece FILE CORNER: the game piece at $size, on a ground with corners of
# CORNER grid units.
piece() {
  local stroke radius ground
  stroke=$(awk -v n="$size" -v k="$shrink" 'BEGIN { w = n * k / 32; if (w < 1) w = 1; printf "%.2f", w }')
  ground="rectangle 0,0 $((size - 1)),$((size - 1))"
  if [ "$2" != 0 ]; then
    radius=$(awk -v v="$2" -v n="$size" 'BEGIN { printf "%.2f", v * n / 256 }')
    ground="round$ground $radius,$radius"
  fi
  convert -size "${size}x${size}" xc:none \
    -fill '#1f4fd0' -stroke none \
    -draw "$ground" \
    -fill '#ffd800' -stroke black -strokewidth "$stroke" \
    -draw "polygon $(s 128),$(s 92) $(s 204),$(s 228) $(s 52),$(s 228)" \
    -draw "circle $(s 128),$(s 82) $(s 128),$(s 30)" \
    -define png:exclude-chunks=date,time -strip "PNG32:$1"
}

for size in 192 512; do
  piece "$out/kopa-$size.png" 36
done
# The piece reaches 126 grid units from the middle (the triangle's lower
# corners): 0.75 of that is within the 102 units a mask keeps.
shrink=0.75
size=512 piece "$out/kopa-maskable-512.png" 0
shrink=0.9
size=180 piece "$out/kopa-touch-180.png" 0
shrink=1

for size in 16 32 48 64 128 256; do
  piece "$out/kopa-$size.png" 36
  stroke=$(awk -v n="$size" 'BEGIN { w = n / 32; if (w < 1) w = 1; printf "%.2f", w }')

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
