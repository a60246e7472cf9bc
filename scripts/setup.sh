#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the program.
# Does nothing when everything is already there.
set -euo pipefail

paquets=(
  g++ cmake ninja-build pkg-config ccache clang-format git
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libgtest-dev googletest
  libxlsxwriter-dev
  xauth xvfb
  fonts-dejavu-core poppler-utils
)
# Extra packages asked for by the caller (for example: scripts/setup.sh clang-14 libclang-rt-14-dev)
paquets+=("$@")

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done

if [ ${#manquants[@]} -eq 0 ]; then
  exit 0
fi

echo "Installation des paquets manquants : ${manquants[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
