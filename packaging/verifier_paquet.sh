#!/usr/bin/env bash
# Checks an installed convertisseur-onde package as a user would meet it: the files are
# in place, the desktop entry's command opens the window (under Xvfb), and quitting
# through its "Quitter" button saves the settings in the user's configuration folder.
# Runs as root: it borrows a throwaway user, since an installed program is run by users.
#   packaging/verifier_paquet.sh [PAQUET.deb]   (installs the .deb first when given)
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "À lancer en root (installation du paquet, utilisateur d'essai)." >&2
  exit 2
fi
export DEBIAN_FRONTEND=noninteractive
outils=()
command -v Xvfb >/dev/null || outils+=(xvfb)
command -v xdotool >/dev/null || outils+=(xdotool)
if [ ${#outils[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${outils[@]}" >/dev/null
fi
if [ $# -ge 1 ]; then
  apt-get install -y -qq --reinstall "$(realpath "$1")" >/dev/null
fi

echec() { echo "ÉCHEC : $*" >&2; exit 1; }

entree=/usr/share/applications/convertisseur.desktop
for f in /usr/bin/convertisseur /usr/bin/onde2carnet "$entree" \
  /usr/share/icons/hicolor/256x256/apps/convertisseur.png \
  /usr/share/man/man1/onde2carnet.1.gz; do
  [ -e "$f" ] || echec "$f manque"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entree" || echec "entrée de bureau invalide"
fi
man -l /usr/share/man/man1/onde2carnet.1.gz >/dev/null 2>&1 || echec "page de manuel illisible"
onde2carnet --version >/dev/null || echec "onde2carnet ne démarre pas"

utilisateur=essai-onde
if ! id "$utilisateur" >/dev/null 2>&1; then
  useradd --create-home --shell /bin/bash "$utilisateur"
fi
accueil=$(getent passwd "$utilisateur" | cut -d: -f6)
rm -rf "$accueil/.config/convertisseur"
commande=$(sed -n 's/^Exec=//p' "$entree")
echo "Commande de l'entrée de bureau : $commande"

ecran=:91
Xvfb "$ecran" -noreset -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1

# The window is started through the desktop entry's own command line, then the
# "Quitter" button (389,409 160×69 in the window) is clicked.
su - "$utilisateur" -c "
  export DISPLAY=$ecran
  $commande &
  prog=\$!
  fenetre=\$(timeout 30 xdotool search --sync --name 'Convertisseur ONDE' | head -1)
  [ -n \"\$fenetre\" ] || { echo 'aucune fenêtre'; kill \$prog; exit 1; }
  sleep 1
  xdotool mousemove --window \$fenetre 469 443 click 1
  for i in \$(seq 40); do kill -0 \$prog 2>/dev/null || break; sleep 0.25; done
  if kill -0 \$prog 2>/dev/null; then echo 'la fenêtre ne s est pas fermée'; kill \$prog; exit 1; fi
  wait \$prog
" || echec "la fenêtre ne s'ouvre pas ou ne se ferme pas par « Quitter »"

ini="$accueil/.config/convertisseur/convertisseur.ini"
[ -f "$ini" ] || echec "réglages non enregistrés ($ini absent)"
grep -q '^\[Convertisseur\]' "$ini" || echec "réglages incomplets dans $ini"
[ ! -e /usr/bin/convertisseur.ini ] || echec "réglages écrits dans /usr/bin"
echo "Paquet vérifié : fenêtre ouverte par son entrée de bureau, réglages dans $ini"
