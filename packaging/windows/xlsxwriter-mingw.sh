#!/usr/bin/env bash
# Builds, once, the static libxlsxwriter for Windows that the programs link (the
# workbook of contacts without e-mail): Debian's own source (apt-get source
# libxlsxwriter, the same version as the host's libxlsxwriter-dev) cross-compiled with
# mingw-w64 against Debian's zlib for mingw (libz-mingw-w64-dev). Kept in the user's
# cache beside the Qt, keyed like it, with its source and licence for publication.
# Prints the libxlsxwriter prefix on its last line.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/convertisseur-onde
# the source's version: a binary rebuild (+b1) has no source of its own
version_deb=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
version=${version_deb%%-*}
zlib=/usr/x86_64-w64-mingw32/lib/libz.a
[ -e "$zlib" ] || {
  echo "$zlib introuvable : installez libz-mingw-w64-dev (packaging/windows/outils.sh)" >&2
  exit 1
}

# Static, for one .exe without DLL; the 32-bit file calls mingw-w64 gives a static build.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  -DUSE_SYSTEM_MINIZIP=OFF -DUSE_OPENSSL_MD5=OFF
  -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
)
empreinte=$(
  {
    echo "$version_deb"
    dpkg-query -W -f='${Version}\n' libz-mingw-w64-dev
    x86_64-w64-mingw32-gcc-posix --version | head -n1
    printf '%s\n' "${options[@]}"
    cat "$ici/mingw-w64-x86_64.cmake" "$0"
  } | sha256sum | cut -c1-12
)
prefixe=$cache/xlsxwriter-$version-mingw-$empreinte
temoin=$prefixe/.installe

if [ -e "$temoin" ]; then
  echo "libxlsxwriter $version pour Windows déjà construit : $prefixe" >&2
  echo "$prefixe"
  exit 0
fi

chantier=$cache/xlsxwriter-$version-mingw-construction-$empreinte
echo "Construction de libxlsxwriter $version pour Windows : $prefixe" >&2
rm -rf "$prefixe" "$chantier"
mkdir -p "$chantier" "$prefixe/source"
(
  cd "$prefixe/source"
  # _apt cannot write into a home folder; it only warns and downloads as root.
  apt-get source -qq --download-only "libxlsxwriter=$version_deb" 2>&1 | grep -v 'unsandboxed' >&2 || true
)
dsc=$(find "$prefixe/source" -maxdepth 1 -name 'libxlsxwriter_*.dsc' | head -n1)
[ -n "$dsc" ] || {
  echo "Source de libxlsxwriter introuvable (apt-get source libxlsxwriter a échoué ?)" >&2
  exit 1
}
source_lxw=$chantier/libxlsxwriter
dpkg-source -x "$dsc" "$source_lxw" >/dev/null

cmake -S "$source_lxw" -B "$chantier/construction" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ici/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefixe" \
  "${options[@]}" >&2
cmake --build "$chantier/construction" --parallel "${ONDE_JOBS:-2}" >&2
cmake --install "$chantier/construction" >&2
# Its licence goes with the programs (BSD, and those of the minizip, tmpfileplus and md5
# it carries).
cp "$source_lxw/License.txt" "$prefixe/licence-libxlsxwriter.txt"
rm -rf "$chantier"
touch "$temoin"
echo "$prefixe"
