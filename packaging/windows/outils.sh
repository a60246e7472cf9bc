#!/usr/bin/env bash
# Installs, from Debian's own packages, what the Windows build needs: the mingw-w64
# cross compiler and its zlib, the host Qt (its moc, rcc and uic serve the cross build),
# the host libxlsxwriter and QtKeychain (whose versions the Windows ones are built
# from), NSIS and the icon tools; more packages may be named on the command line (the
# checks add Wine). Adds a deb-src entry when the machine has none, so that
# `apt-get source qt6-base` works. Does nothing when all is there.
set -euo pipefail

paquets=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  libxlsxwriter-dev qtkeychain-qt6-dev
  cmake ninja-build perl python3 dpkg-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  nsis icoutils imagemagick zip
)
paquets+=("$@")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# A separate file: the machine's own lists stay as they are.
sources_deb_src=/etc/apt/sources.list.d/convertisseur-onde-deb-src.sources
a_deb_src() {
  grep -rqsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list && return 0
  grep -rqsiE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources && return 0
  return 1
}
mise_a_jour=0
if ! a_deb_src; then
  echo "Ajout des sources Debian (deb-src bookworm) : $sources_deb_src"
  "${sudo_cmd[@]}" tee "$sources_deb_src" >/dev/null <<'LISTE'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LISTE
  mise_a_jour=1
fi

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done

if [ ${#manquants[@]} -gt 0 ] || [ $mise_a_jour -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#manquants[@]} -gt 0 ]; then
  echo "Installation des paquets manquants : ${manquants[*]}"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
