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
  locales strace
  # the online book: the system keyring (QtKeychain), and what its tests run against,
  # three real CardDAV servers (SabreDAV under PHP's own web server, on SQLite), a
  # private Secret Service, TLS made at test time, the cards read back, and the bench's
  # peer
  qtkeychain-qt6-dev
  radicale xandikos
  php-sabre-dav php-cli php-sqlite3
  gnome-keyring dbus-daemon libsecret-tools
  apache2-utils openssl curl python3-vobject
)
# Extra packages asked for by the caller (for example: scripts/setup.sh clang-14 libclang-rt-14-dev)
paquets+=("$@")

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#manquants[@]} -gt 0 ]; then
  echo "Installation des paquets manquants : ${manquants[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# The suite runs in French, as our users' systems do; the English one shows that the
# program speaks French on other systems too. A fresh Debian has neither.
for langue in fr_FR en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$langue.utf-\?8"; then
    echo "Création de la locale $langue.UTF-8"
    "${sudo_cmd[@]}" localedef -i "$langue" -c -f UTF-8 "$langue.UTF-8"
  fi
done
