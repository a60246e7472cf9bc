#!/usr/bin/env bash
# Builds, once, the static Qt for Windows that the programs link: Debian's qtbase
# source (the same version as the host Qt, whose moc, rcc and uic serve the build),
# cross-compiled with mingw-w64. The result is kept in the user's cache, keyed by
# version and by a hash of everything that shapes it; later runs reuse it.
# Prints the Qt prefix on its last line.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/convertisseur-onde
tranche=${ONDE_JOBS:-2}

version_deb=$(dpkg-query -W -f='${Version}' qt6-base-dev)
version=${version_deb%%+*}
version=${version%%-*}

# Only Core, Gui, Widgets, Network (TLS through the system's Schannel, for the online
# address book) and Test, for later test runs, with the Windows platform plugin; wintab and IAccessible2 are missing from Debian's source: no tablet events
# (wintab) and UI Automation for accessibility (which never needed IAccessible2).
options=(
  -release -static -static-runtime
  -xplatform win32-g++ -qt-host-path /usr
  -nomake tests -nomake examples
  -no-dbus -no-icu -no-opengl
  -schannel -no-openssl
  -no-feature-sql -no-feature-xml -no-feature-concurrent
  -no-feature-printsupport -no-feature-vulkan
  -no-feature-tabletevent
  -qt-zlib -qt-pcre -qt-doubleconversion -qt-freetype -qt-harfbuzz -qt-libpng
  -no-libjpeg
)
correctifs=()
for f in "$ici"/correctifs/*.patch; do
  [ -e "$f" ] && correctifs+=("$f")
done

empreinte=$(
  {
    echo "$version_deb"
    x86_64-w64-mingw32-g++-posix --version | head -n1
    printf '%s\n' "${options[@]}"
    cat "$ici/mingw-w64-x86_64.cmake"
    for f in "${correctifs[@]}"; do cat "$f"; done
  } | sha256sum | cut -c1-12
)
prefixe=$cache/qt-$version-mingw-static-$empreinte
temoin=$prefixe/.installe

if [ -e "$temoin" ]; then
  echo "Qt $version pour Windows déjà construit : $prefixe" >&2
  echo "$prefixe"
  exit 0
fi

chantier=$cache/qt-$version-mingw-construction-$empreinte
echo "Construction de Qt $version pour Windows (une seule fois : près d’une heure sur 2 cœurs)" >&2
echo "  chantier : $chantier" >&2
echo "  destination : $prefixe" >&2
rm -rf "$prefixe" "$chantier"
mkdir -p "$chantier" "$prefixe"

# The toolchain file lives beside the installed Qt: Qt's own toolchain file points
# to it, and must keep working wherever the checkout moves.
cp "$ici/mingw-w64-x86_64.cmake" "$prefixe/mingw-w64-x86_64.cmake"

# The source is kept beside the installed Qt: it is published with the programs.
mkdir -p "$prefixe/source"
(
  cd "$prefixe/source"
  # _apt cannot write into a home folder; it only warns and downloads as root.
  apt-get source -qq --download-only "qt6-base=$version_deb" 2>&1 | grep -v 'unsandboxed' >&2 || true
)
dsc=$(find "$prefixe/source" -maxdepth 1 -name 'qt6-base_*.dsc' | head -n1)
[ -n "$dsc" ] || {
  echo "Source de qt6-base introuvable (apt-get source qt6-base a échoué ?)" >&2
  exit 1
}
source_qt=$chantier/qt6-base
dpkg-source -x "$dsc" "$source_qt" >/dev/null
for f in "${correctifs[@]}"; do
  echo "Correctif : $(basename "$f")" >&2
  patch -d "$source_qt" -p1 --forward --silent <"$f" >&2
done

mkdir -p "$chantier/build"
cd "$chantier/build"
# Everything in one configure run: a later reconfigure does not bring in modules
# that the first one left out.
"$source_qt/configure" -prefix "$prefixe" "${options[@]}" -- \
  -DCMAKE_TOOLCHAIN_FILE="$prefixe/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2
cmake --build . --parallel "$tranche" >&2
cmake --install . >&2

# The licences the binaries carry: Qt's own and those of the libraries it bundles.
licences=$prefixe/licences
mkdir -p "$licences/tiers"
cp "$source_qt/LICENSES/LGPL-3.0-only.txt" "$source_qt/LICENSES/GPL-3.0-only.txt" "$licences/"
for d in zlib pcre2 libpng freetype harfbuzz-ng double-conversion md4c tinycbor easing \
  blake2 sha3 rfc6234 icc; do
  mkdir -p "$licences/tiers/$d"
  find "$source_qt/src/3rdparty/$d" -maxdepth 1 -type f \
    \( -iname 'licen*' -o -iname 'copying*' -o -iname '*-license*' -o -iname '*_license' \) \
    -exec cp {} "$licences/tiers/$d/" \;
done
cp "$source_qt/src/3rdparty/freetype/docs/FTL.TXT" "$licences/tiers/freetype/"
printf '%s\n' "${options[@]}" >"$prefixe/options-configure.txt"
echo "$version_deb" >"$prefixe/version-debian.txt"

cd "$cache"
rm -rf "$chantier"
touch "$temoin"
echo "Qt $version pour Windows installé : $prefixe ($(du -sh "$prefixe" | cut -f1))" >&2
echo "$prefixe"
