#!/usr/bin/env bash
# Builds, once, the static QtKeychain for Windows that keeps the online book's password
# in the Windows Credential Manager: Debian's own source (apt-get source qtkeychain, the
# same version as the host's qtkeychain-qt6-dev) cross-compiled with mingw-w64 against
# the static Qt for Windows (qt-mingw.sh). Kept in the user's cache beside the Qt, keyed
# like it, with its source and licence for publication.
# Prints the QtKeychain prefix on its last line.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=packaging/windows/bibliotheque-mingw.sh
source "$ici/bibliotheque-mingw.sh"
# the source's version: a binary rebuild (+b1) has no source of its own
version_deb=$(dpkg-query -W -f='${source:Version}' qtkeychain-qt6-dev)
prefixe_qt=$("$ici/qt-mingw.sh" | tail -n1)
[ -e "$prefixe_qt/.installe" ] || { echo "Qt pour Windows introuvable" >&2; exit 1; }

# Static, for one .exe without DLL. The Credential Manager (CredReadW, CredWriteW,
# CredDeleteW of advapi32) rather than the fallback that keeps the password, encrypted
# with DPAPI (crypt32), in the registry through QSettings. Without translations: the
# program shows its own French messages, never QtKeychain's.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_WITH_QT6=ON
  -DUSE_CREDENTIAL_STORE=ON
  -DBUILD_TRANSLATIONS=OFF
  -DBUILD_TEST_APPLICATION=OFF
)
empreinte=$(
  {
    echo "$version_deb"
    echo "$prefixe_qt"
    x86_64-w64-mingw32-g++-posix --version | head -n1
    printf '%s\n' "${options[@]}"
    cat "$ici/mingw-w64-x86_64.cmake" "$0" "$ici/bibliotheque-mingw.sh"
  } | sha256sum | cut -c1-12
)
# Its licence: BSD.
construire_bibliotheque QtKeychain qtkeychain "$version_deb" "$empreinte" \
  "$prefixe_qt/lib/cmake/Qt6/qt.toolchain.cmake" COPYING "${options[@]}"
