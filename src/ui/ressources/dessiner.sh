#!/bin/sh
# Renders the window icon and the help picture from their drawings (ImageMagick).
set -e
cd "$(dirname "$0")"
convert -background none icone.svg -depth 8 icone.png
convert -background none aide.svg -depth 8 aide.png
