#!/usr/bin/env bash
# Writes the gallery: a picture of every dialog (main menu, profiles, level select, options, credits, help,
# question mark, pause, level end and failed, medal, congratulations, game complete) and of every campaign
# level at its start and in play, from the look tests and the scripted pilot's flights in a release build,
# into one folder with an index page (<build>/gallery/index.html). Look through it after a change to what a
# player sees.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=release_flights.sh
source "$here/scripts/release_flights.sh"
# A mismatch with an approved picture is reported but does not stop the gallery.
tests/test_gamedata --gtest_filter='FrontEndLook*.*:DialogLook.*:GalleryLook.*' || true
fly_each_level /dev/null
gallery="$build/gallery"
rm -rf "$gallery"
mkdir -p "$gallery"
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Zorvandel gallery</title>'
  echo '<style>figure{display:inline-block;margin:8px}img{width:400px;border:1px solid #888}</style></head><body>'
  for section in front_end dialogs gallery campaign; do
    [ -d "screenshots/$section" ] || continue
    echo "<h2>$section</h2>"
    for picture in "screenshots/$section"/*.png; do
      name=$(basename "$picture" .png)
      case "$name" in *.actual|*.diff) continue ;; esac
      cp "$picture" "$gallery/${section}_$name.png"
      echo "<figure><a href=\"${section}_$name.png\"><img src=\"${section}_$name.png\"></a><figcaption>$section/$name</figcaption></figure>"
    done
  done
  echo '</body></html>'
} > "$gallery/index.html"
echo "gallery: $gallery/index.html ($(ls "$gallery" | grep -c '\.png$') pictures)"
