# Sourced by the scripts that build, once, a library for Windows from Debian's own source
# with CMake and mingw-w64 (xlsxwriter-mingw.sh, qtkeychain-mingw.sh): kept in the user's
# cache, keyed by a hash of everything that shapes it, with its source and licence for
# publication.

cache=${XDG_CACHE_HOME:-$HOME/.cache}/convertisseur-onde

# construire_bibliotheque NOM SOURCE VERSION_DEB EMPREINTE TOOLCHAIN LICENCE [OPTION...]
#   NOM        the library's name, for the messages and the cache folder
#   SOURCE     Debian's source package
#   EMPREINTE  the hash of what shapes the build
#   TOOLCHAIN  CMake's toolchain file
#   LICENCE    the licence's file in the source, kept as licence-SOURCE.txt
# Prints the library's prefix on its last line; a build already in the cache is reused.
construire_bibliotheque() {
  local nom=$1 paquet=$2 version_deb=$3 empreinte=$4 toolchain=$5 licence=$6
  shift 6
  local version=${version_deb%%-*}
  local prefixe=$cache/$paquet-$version-mingw-$empreinte
  local temoin=$prefixe/.installe
  if [ -e "$temoin" ]; then
    echo "$nom $version pour Windows déjà construit : $prefixe" >&2
    echo "$prefixe"
    return 0
  fi

  local chantier=$cache/$paquet-$version-mingw-construction-$empreinte
  echo "Construction de $nom $version pour Windows : $prefixe" >&2
  rm -rf "$prefixe" "$chantier"
  mkdir -p "$chantier" "$prefixe/source"
  (
    cd "$prefixe/source"
    # _apt cannot write into a home folder; it only warns and downloads as root.
    apt-get source -qq --download-only "$paquet=$version_deb" 2>&1 | grep -v 'unsandboxed' >&2 || true
  )
  local dsc
  dsc=$(find "$prefixe/source" -maxdepth 1 -name "${paquet}_*.dsc" | head -n1)
  [ -n "$dsc" ] || {
    echo "Source de $paquet introuvable (apt-get source $paquet a échoué ?)" >&2
    return 1
  }
  local source=$chantier/$paquet
  dpkg-source -x "$dsc" "$source" >/dev/null

  cmake -S "$source" -B "$chantier/construction" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefixe" \
    "$@" >&2
  cmake --build "$chantier/construction" --parallel "${ONDE_JOBS:-2}" >&2
  cmake --install "$chantier/construction" >&2
  # its licence goes with the programs
  cp "$source/$licence" "$prefixe/licence-$paquet.txt"
  rm -rf "$chantier"
  touch "$temoin"
  echo "$prefixe"
}
