#!/bin/sh
# Installs the built program and its content: install.sh BUILD_DIR CONTENT_DIR PREFIX
# (DESTDIR from the environment is put in front of PREFIX, for packaging).
set -eu
build=$1
content=$2
prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
root="${DESTDIR:-}$prefix"

[ -x "$build/marrowfin" ] || { echo "install: $build/marrowfin is not built (run make)" >&2; exit 1; }
for f in Terrain data Sounds icon; do
    [ -d "$content/$f" ] || { echo "install: no game content in $content (run make content)" >&2; exit 1; }
done

install -d "$root/bin" "$root/share/applications" "$root/share/man/man6"
install -m 755 -s "$build/marrowfin" "$root/bin/marrowfin"

# The content, without anything a development run may have written beside it.
data="$root/share/marrowfin"
rm -rf "$data"
mkdir -p "$data"
cp -R "$content/." "$data/"
rm -rf "$data/.content-stamp" "$data/save" "$data/screenshots" "$data"/game.rec* "$data"/settings.conf* \
    "$data/marrowfin.conf" "$data/marrowfin.log" "$data/mfn.qdr"
chmod -R u+rwX,go+rX,go-w "$data"

install -m 644 "$here/marrowfin.desktop" "$root/share/applications/marrowfin.desktop"
for size in 48 128 256; do
    install -d "$root/share/icons/hicolor/${size}x$size/apps"
    install -m 644 "$content/icon/marrowfin-$size.png" "$root/share/icons/hicolor/${size}x$size/apps/marrowfin.png"
done
install -m 644 "$here/marrowfin.6" "$root/share/man/man6/marrowfin.6"
echo "installed into $root"
