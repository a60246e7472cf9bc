#!/usr/bin/env bash
# Builds, once, the static QtKeychain for Windows that keeps the online book's password
# in the Windows Credential Manager: Debian's own source (apt-get source qtkeychain, the
# same version as the host's qtkeychain-qt6-dev) cross-compiled with mingw-w64 against
# the static Qt for Windows (qt-mingw.sh). Kept in the user's cache beside the Qt, keyed
# like it, with its source and licence for publication.
# Prints the QtKeychain prefix on its last line.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/convertisseur-onde
# the source's version: a binary rebuild (+b1) has no source of its own
version_deb=$(dpkg-query -W -f='${source:Version}' qtkeychain-qt6-dev)
version=${version_deb%%-*}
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
    cat "$ici/mingw-w64-x86_64.cmake" "$0"
  } | sha256sum | cut -c1-12
)
prefixe=$cache/qtkeychain-$version-mingw-$empreinte
temoin=$prefixe/.installe

if [ -e "$temoin" ]; then
  echo "QtKeychain $version pour Windows déjà construit : $prefixe" >&2
  echo "$prefixe"
  exit 0
fi

chantier=$cache/qtkeychain-$version-mingw-construction-$empreinte
echo "Construction de QtKeychain $version pour Windows : $prefixe" >&2
rm -rf "$prefixe" "$chantier"
mkdir -p "$chantier" "$prefixe/source"
(
  cd "$prefixe/source"
  # _apt cannot write into a home folder; it only warns and downloads as root.
  apt-get source -qq --download-only "qtkeychain=$version_deb" 2>&1 | grep -v 'unsandboxed' >&2 || true
)
dsc=$(find "$prefixe/source" -maxdepth 1 -name 'qtkeychain_*.dsc' | head -n1)
[ -n "$dsc" ] || {
  echo "Source de qtkeychain introuvable (apt-get source qtkeychain a échoué ?)" >&2
  exit 1
}
source_qtk=$chantier/qtkeychain
dpkg-source -x "$dsc" "$source_qtk" >/dev/null

cmake -S "$source_qtk" -B "$chantier/construction" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefixe_qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefixe" \
  "${options[@]}" >&2
cmake --build "$chantier/construction" --parallel "${ONDE_JOBS:-2}" >&2
cmake --install "$chantier/construction" >&2
# Its licence goes with the programs (BSD).
cp "$source_qtk/COPYING" "$prefixe/licence-qtkeychain.txt"
rm -rf "$chantier"
touch "$temoin"
echo "$prefixe"
