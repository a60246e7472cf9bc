#!/usr/bin/env bash
# The Debian package as Debian's own tools read it: lintian finds no error and no
# warning, and the AppStream metadata it carries is valid (offline: the screenshot's
# address is not fetched).
#   packaging/verifier_debian.sh [PAQUET.deb]   (by default, builds it with
#                                                packaging/paquet.sh --sans-installer)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh lintian appstream desktop-file-utils
dossier=${ONDE_CONSTRUCTION:-build/release}
if [ $# -ge 1 ]; then
  paquet=$1
else
  packaging/paquet.sh --sans-installer
  paquet=$(ls "$dossier"/paquet/convertisseur-onde_*.deb)
fi

contenu=$(mktemp -d)
trap 'rm -rf "$contenu"' EXIT
dpkg-deb -x "$paquet" "$contenu"
echec=0
for meta in "$contenu"/usr/share/metainfo/*.metainfo.xml; do
  [ -e "$meta" ] || { echo "ÉCHEC : aucune métadonnée AppStream dans $paquet"; echec=1; continue; }
  appstreamcli validate --no-net "$meta" || { echo "ÉCHEC : $(basename "$meta")"; echec=1; }
  # the desktop entry it launches is in the package
  lance=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$meta")
  [ -f "$contenu/usr/share/applications/$lance" ] ||
    { echo "ÉCHEC : $lance, lancé par $(basename "$meta"), n'est pas dans le paquet"; echec=1; }
done

echo "lintian $paquet"
lintian --fail-on error,warning --display-info "$paquet" || { echo "ÉCHEC : lintian"; echec=1; }
[ $echec -eq 0 ] && echo "Paquet conforme : lintian sans erreur ni avertissement, AppStream valide"
exit $echec
