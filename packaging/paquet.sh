#!/usr/bin/env bash
# Builds the Debian package from the release build and installs it on this machine:
#   packaging/paquet.sh            build, package, install (apt-get install ./….deb)
#   packaging/paquet.sh --sans-installer   build and package only
# The package lands in build/release/paquet/ (ONDE_CONSTRUCTION=DIR: another build folder).
set -euo pipefail
cd "$(dirname "$0")/.."

installer=1
[ "${1:-}" = "--sans-installer" ] && installer=0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# dpkg-shlibdeps (dpkg-dev) gives the package its exact library dependencies.
scripts/setup.sh dpkg-dev
dossier=${ONDE_CONSTRUCTION:-build/release}
cmake --preset release -B "$dossier"
cmake --build "$dossier" -j "$(nproc)" --target convertisseur onde2carnet onde_pages_man onde_changelog
rm -rf "$dossier/paquet"
(cd "$dossier" && cpack -G DEB)
paquet=$(ls "$dossier"/paquet/convertisseur-onde_*.deb)
echo "Paquet : $paquet"
if [ $installer -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y --reinstall "$(realpath "$paquet")"
  echo "Installé : « Convertisseur ONDE » dans le menu Bureautique, commande onde2carnet."
fi
