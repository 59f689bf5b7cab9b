#!/bin/sh
# Writes the small image files the inline-image type tests read, with ImageMagick (scripts/setup
# installs it). Run from this folder; the files are kept in the tree, so tests never need it.
set -eu
for name in dot.png dot.jpg dot.gif GIF87:dot87.gif dot.webp dot.bmp dot.tiff dot.avif; do
  convert -size 2x2 xc:'#3366cc' "$name"
done
