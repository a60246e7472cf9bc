#!/usr/bin/env bash
# Builds, once, the static libxlsxwriter for Windows that the programs link (the
# workbook of contacts without e-mail): Debian's own source (apt-get source
# libxlsxwriter, the same version as the host's libxlsxwriter-dev) cross-compiled with
# mingw-w64 against Debian's zlib for mingw (libz-mingw-w64-dev). Kept in the user's
# cache beside the Qt, keyed like it, with its source and licence for publication.
# Prints the libxlsxwriter prefix on its last line.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=packaging/windows/bibliotheque-mingw.sh
source "$ici/bibliotheque-mingw.sh"
# the source's version: a binary rebuild (+b1) has no source of its own
version_deb=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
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
    cat "$ici/mingw-w64-x86_64.cmake" "$0" "$ici/bibliotheque-mingw.sh"
  } | sha256sum | cut -c1-12
)
# Its licence: BSD, and those of the minizip, tmpfileplus and md5 it carries.
construire_bibliotheque libxlsxwriter libxlsxwriter "$version_deb" "$empreinte" \
  "$ici/mingw-w64-x86_64.cmake" License.txt "${options[@]}"
