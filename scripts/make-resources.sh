#!/usr/bin/env bash
# Regenerates the embedded pictures and fonts in resources/ from their sources:
# each resources/sources/<name>.svg is rasterised into resources/images/<name>.png
# at the size its canvas gives, and the two Inter Display faces are copied from
# the system's fonts. The build never runs this: it embeds the committed files.
#   scripts/make-resources.sh
set -euo pipefail
cd "$(dirname "$0")/.."

font_dir=/usr/share/fonts/opentype/inter
fonts=(InterDisplay-SemiBold.otf InterDisplay-Medium.otf)

missing=()
command -v rsvg-convert > /dev/null || missing+=(librsvg2-bin)
for font in "${fonts[@]}"; do
    [ -f "$font_dir/$font" ] || { missing+=(fonts-inter); break; }
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "make-resources.sh: needs the Debian packages: ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 1
fi

for font in "${fonts[@]}"; do
    cp "$font_dir/$font" "resources/fonts/$font"
done

# The logo's text is set in the embedded face, so rsvg must find it.
export FONTCONFIG_FILE
FONTCONFIG_FILE=$(mktemp)
trap 'rm -f "$FONTCONFIG_FILE"' EXIT
cat > "$FONTCONFIG_FILE" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$PWD/resources/fonts</dir><cachedir>${TMPDIR:-/tmp}/velmora-fontconfig</cachedir></fontconfig>
XML

for source in resources/sources/*.svg; do
    name=$(basename "$source" .svg)
    # The canvas size is the picture's pixel size.
    width=$(sed -n 's/.*<svg[^>]* width="\([0-9]*\)".*/\1/p' "$source" | head -n 1)
    height=$(sed -n 's/.*<svg[^>]* height="\([0-9]*\)".*/\1/p' "$source" | head -n 1)
    rsvg-convert --width "$width" --height "$height" --format png \
        --output "resources/images/$name.png" "$source"
    echo "resources/images/$name.png: $width x $height, $(stat -c %s "resources/images/$name.png") bytes"
done
