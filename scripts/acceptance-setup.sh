#!/usr/bin/env bash
# Installs what the acceptance tests need, from Debian and npm only: the mail client
# (thunderbird), python-ldap's strict LDIF parser (python3-ldap), node and the strict
# vCard 4.0 parser (npm package vcard4-ts, pinned in tests/acceptance/package-lock.json),
# the checkers of the installed desktop entry and man pages, and what reads the window as
# a screen reader does (X server, D-Bus session, accessibility bus, pyatspi, keys, clipboard),
# what reads the workbook of contacts without e-mail back (openpyxl, LibreOffice Calc),
# and Roundcube's contacts importer with php-cli to run it, for the contacts for Outlook.
# Does nothing when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

paquets=(thunderbird python3 python3-ldap desktop-file-utils man-db
         xvfb dbus at-spi2-core python3-pyatspi xdotool xclip
         python3-openpyxl libreoffice-calc-nogui php-cli php-mbstring)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  paquets+=(nodejs npm)
fi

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

# The parser goes beside the tests (tests/acceptance/node_modules), at the version locked.
voulu=$(node -e 'console.log(require("./tests/acceptance/package-lock.json").packages["node_modules/vcard4-ts"].version)')
present=""
if [ -f tests/acceptance/node_modules/vcard4-ts/package.json ]; then
  present=$(node -e 'console.log(require("./tests/acceptance/node_modules/vcard4-ts/package.json").version)')
fi
if [ "$present" != "$voulu" ]; then
  echo "Installation de l'analyseur vCard vcard4-ts $voulu (npm)"
  npm ci --prefix tests/acceptance --no-audit --no-fund --loglevel=error
fi

# Roundcube's contacts importer (rcube_csv2vcard and its language maps, rcube_vcard): the
# files of Debian's roundcube-core, unpacked beside the tests without installing the
# webmail, its web server and its database.
roundcube=tests/acceptance/roundcube
if [ ! -f "$roundcube/usr/share/roundcube/program/lib/Roundcube/rcube_csv2vcard.php" ]; then
  echo "Déballage de l'importateur de contacts de Roundcube (paquet roundcube-core)"
  paquet=$(mktemp -d)
  # apt-get download writes where it runs, and wants the lists of packages
  if ! (cd "$paquet" && apt-get download -qq roundcube-core 2>/dev/null); then
    "${sudo_cmd[@]}" apt-get update -qq
    (cd "$paquet" && apt-get download -qq roundcube-core)
  fi
  rm -rf "$roundcube"
  dpkg-deb -x "$paquet"/roundcube-core_*.deb "$roundcube"
  rm -rf "$paquet"
fi
