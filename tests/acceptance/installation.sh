#!/usr/bin/env bash
# What `cmake --install` puts on a machine, checked in a scratch folder: both programs,
# the desktop entry (valid, and its command is one of them), the icon in the hicolor
# theme and the man pages, readable by man without a warning.
#   installation.sh BUILD_DIR   (exit 77: a checking tool is missing)
set -euo pipefail
construction=$1
racine=$(mktemp -d)
trap 'rm -rf "$racine"' EXIT

for outil in desktop-file-validate man; do
  if ! command -v "$outil" >/dev/null; then
    echo "IGNORÉ : $outil manque (paquets desktop-file-utils, man-db) ; scripts/acceptance-setup.sh l'installe"
    exit 77
  fi
done

DESTDIR="$racine" "${CMAKE:-cmake}" --install "$construction" --prefix /usr >/dev/null
echec=0
manque() { echo "ÉCHEC : $*"; echec=1; }

for f in usr/bin/onde2carnet usr/bin/convertisseur \
  usr/share/applications/convertisseur.desktop \
  usr/share/icons/hicolor/256x256/apps/convertisseur.png \
  usr/share/man/man1/onde2carnet.1.gz usr/share/man/man1/convertisseur.1.gz \
  usr/share/doc/convertisseur-onde/copyright usr/share/doc/convertisseur-onde/changelog.gz \
  usr/share/metainfo/fr.convertisseur_onde.Convertisseur.metainfo.xml; do
  [ -e "$racine/$f" ] || manque "$f n'est pas installé"
done

entree="$racine/usr/share/applications/convertisseur.desktop"
if [ -f "$entree" ]; then
  desktop-file-validate "$entree" || manque "entrée de bureau invalide"
  commande=$(sed -n 's/^Exec=//p' "$entree")
  [ -x "$racine/usr/bin/${commande%% *}" ] || manque "la commande « $commande » n'est pas installée"
  icone=$(sed -n 's/^Icon=//p' "$entree")
  [ -e "$racine/usr/share/icons/hicolor/256x256/apps/$icone.png" ] ||
    manque "l'icône « $icone » n'est pas dans le thème hicolor"
fi

for page in "$racine"/usr/share/man/man1/*.1.gz; do
  avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$avertissements" ] || manque "$(basename "$page") : $avertissements"
done

"$racine/usr/bin/onde2carnet" --version >/dev/null || manque "onde2carnet installé ne démarre pas"
[ $echec -eq 0 ] && echo "Installation complète : $(cd "$racine" && find . -type f | sort | tr '\n' ' ')"
exit $echec
