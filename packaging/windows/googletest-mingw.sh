#!/usr/bin/env bash
# Builds, once, GoogleTest for Windows from Debian's own source (package googletest,
# /usr/src/googletest) with the mingw-w64 toolchain, for the test suite that runs
# under Wine. Kept in the user's cache beside the Qt, keyed like it.
# Prints the GoogleTest prefix on its last line.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/convertisseur-onde
source_gtest=/usr/src/googletest
version_deb=$(dpkg-query -W -f='${Version}' googletest)
version=${version_deb%%-*}

empreinte=$(
  {
    echo "$version_deb"
    x86_64-w64-mingw32-g++-posix --version | head -n1
    cat "$ici/mingw-w64-x86_64.cmake" "$0"
  } | sha256sum | cut -c1-12
)
prefixe=$cache/googletest-$version-mingw-$empreinte
temoin=$prefixe/.installe

if [ -e "$temoin" ]; then
  echo "GoogleTest $version pour Windows déjà construit : $prefixe" >&2
  echo "$prefixe"
  exit 0
fi

chantier=$cache/googletest-$version-mingw-construction-$empreinte
echo "Construction de GoogleTest $version pour Windows : $prefixe" >&2
rm -rf "$prefixe" "$chantier"
# Static like the programs: the test programs need no DLL beside them under Wine.
cmake -S "$source_gtest" -B "$chantier" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ici/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefixe" \
  -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >&2
cmake --build "$chantier" --parallel "${ONDE_JOBS:-2}" >&2
cmake --install "$chantier" >&2
rm -rf "$chantier"
touch "$temoin"
echo "$prefixe"
