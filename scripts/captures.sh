#!/usr/bin/env bash
# Screenshots of the window, as a user sees it under a real window manager:
#   scripts/captures.sh [DOSSIER]   (docs/ by default)
# writes fenetre.png (scale 1) and fenetre-echelle2.png (QT_SCALE_FACTOR=2), plus one
# picture per style into DOSSIER/styles/ when STYLES=1.
# Needs xvfb, openbox, xdotool and imagemagick (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."
sortie=${1:-docs}
programme=${CONVERTISSEUR:-build/release/src/ui/convertisseur}
for outil in Xvfb openbox xdotool import; do
  command -v "$outil" >/dev/null || { echo "captures : $outil manque" >&2; exit 1; }
done

travail=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$travail"' EXIT

# A copy of its own: settings beside it, an example chosen, nothing of the user's.
cp "$programme" "$travail/convertisseur"
mkdir -p "$travail/exemples"
cp examples/*.csv "$travail/exemples/"
exemple=$travail/exemples/eleves_repartis.csv

affichage=:$((90 + RANDOM % 100))
Xvfb "$affichage" -noreset -screen 0 1400x1300x24 -nolisten tcp &
sleep 1
DISPLAY=$affichage openbox &
sleep 1

capturer() { # style échelle fichier
  local style=$1 echelle=$2 fichier=$3
  printf '[Convertisseur]\r\nHaut=80\r\nGauche=80\r\nStyle=%s\r\n' "$style" \
    >"$travail/convertisseur.ini"
  DISPLAY=$affichage QT_SCALE_FACTOR=$echelle HOME=$travail "$travail/convertisseur" &
  local pid=$!
  local fenetre=""
  for _ in $(seq 50); do
    fenetre=$(DISPLAY=$affichage xdotool search --pid "$pid" --onlyvisible --name Convertisseur 2>/dev/null | head -1) || true
    [ -n "$fenetre" ] && break
    sleep 0.2
  done
  [ -n "$fenetre" ] || { echo "captures : la fenêtre ne s'ouvre pas" >&2; exit 1; }
  # The extraction dropped in through the keyboard: Alt+O opens the dialog.
  DISPLAY=$affichage xdotool key --window "$fenetre" alt+o
  sleep 1
  DISPLAY=$affichage xdotool type --delay 20 "$exemple"
  DISPLAY=$affichage xdotool key Return
  sleep 1
  DISPLAY=$affichage import -window "$(DISPLAY=$affichage xdotool getactivewindow)" -frame "$fichier"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "captures : $fichier"
}

mkdir -p "$sortie"
capturer Glossy 1 "$sortie/fenetre.png"
capturer Glossy 2 "$sortie/fenetre-echelle2.png"
if [ "${STYLES:-0}" = 1 ]; then
  mkdir -p "$sortie/styles"
  for style in Glossy "Ruby Graphite" Windows "Windows10 Dark"; do
    capturer "$style" 1 "$sortie/styles/${style// /_}.png"
  done
fi
