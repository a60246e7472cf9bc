#!/usr/bin/env bash
# make windows-test: checks the Windows build under Wine, in a fresh prefix.
#   - onde2carnet.exe prints its help and writes the same books as the Linux build
#     of the same source (LDIF, vCard with its cards, one book per class);
#   - the installer runs silently, the installed window opens (screenshot under
#     Xvfb), the uninstaller removes everything.
# Needs `make windows` first. Results and screenshot in build/windows/verification/.
set -euo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
ici=$racine/packaging/windows
sortie=${ONDE_WINDOWS_BUILD:-$racine/build/windows}
verif=$sortie/verification

"$ici/outils.sh" wine64 fonts-wine xvfb xauth x11-utils imagemagick

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$sortie/CMakeCache.txt" 2>/dev/null || true)
nom=ConvertisseurONDE-$version
portable=$sortie/paquet/$nom
installateur=$sortie/paquet/$nom-setup.exe
[ -n "$version" ] && [ -x "$portable/onde2carnet.exe" ] && [ -e "$installateur" ] || {
  echo "Construction Windows introuvable dans $sortie : lancez d'abord « make windows »." >&2
  exit 1
}

echecs=0
reussis=0
ok() { echo "ok : $*"; reussis=$((reussis + 1)); }
ko() { echo "ÉCHEC : $*"; echecs=$((echecs + 1)); }

# The Linux program built from the same tree is the reference.
reference=$racine/build/windows-linux
cmake -S "$racine" -B "$reference" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DONDE_BUILD_TESTS=OFF -DONDE_BUILD_UI=OFF >/dev/null
cmake --build "$reference" -j "${ONDE_JOBS:-$(nproc)}" --target onde2carnet >/dev/null
onde2carnet_linux=$(find "$reference/src" -name onde2carnet -type f -perm -u+x | head -n1)

rm -rf "$verif"
mkdir -p "$verif"

export WINEPREFIX=$sortie/wine-prefix
# Wine takes the ANSI code page from the locale; this one gives Windows-1252, that of
# a French Windows, which the Linux build uses too.
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko to offer to download: nothing here uses them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

xvfb_pid=
nettoyer() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap nettoyer EXIT

# The static Qt has only the Windows platform plugin: the window needs a display.
exec 3>"$verif/affichage"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$verif/affichage" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$verif/affichage")

echo "Préfixe Wine neuf : $WINEPREFIX"
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# A new prefix has no fonts of its own: Wine's are copied in.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

windows() { printf 'Z:%s' "${1//\//\\}"; }
sans_cr() { tr -d '\r' <"$1"; }

# --- nothing to ship beside the programs: only Windows' own DLLs are imported
for programme in convertisseur onde2carnet; do
  etrangeres=$(x86_64-w64-mingw32-objdump -p "$portable/$programme.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' \
    | grep -i -E '^(libgcc|libstdc|libwinpthread|qt6|zlib|libpng|libfreetype|libharfbuzz|libpcre)' || true)
  if [ -z "$etrangeres" ]; then
    ok "$programme.exe n'importe que des DLL de Windows"
  else
    ko "$programme.exe demande $(echo "$etrangeres" | tr '\n' ' ')"
  fi
done

# --- onde2carnet.exe, from the portable folder
if "$wine" "$portable/onde2carnet.exe" --help >"$verif/aide.txt" 2>&1 \
  && grep -q -- '--format=ldif|vcf' "$verif/aide.txt"; then
  ok "onde2carnet.exe --help"
else
  ko "onde2carnet.exe --help (voir $verif/aide.txt)"
fi
"$onde2carnet_linux" --help >"$verif/aide-linux.txt" 2>&1 || true
if diff <(sans_cr "$verif/aide.txt") "$verif/aide-linux.txt" >/dev/null; then
  ok "aide identique à celle de Linux (aux fins de ligne près)"
else
  ko "aide différente de celle de Linux"
fi

exemples=$racine/examples
conversion() { # NOM ARGS... (the last two: extraction, destination relative to the run folder)
  local nom=$1
  shift
  local args=("$@")
  local n=${#args[@]}
  local extraction=${args[n - 2]} destination=${args[n - 1]}
  for cote in windows linux; do
    mkdir -p "$verif/$nom/$cote"
  done
  local rc_w=0 rc_l=0
  "$wine" "$portable/onde2carnet.exe" "${args[@]:0:n-2}" "$(windows "$extraction")" \
    "$(windows "$verif/$nom/windows/$destination")" >"$verif/$nom/windows.txt" 2>&1 || rc_w=$?
  "$onde2carnet_linux" "${args[@]:0:n-2}" "$extraction" "$verif/$nom/linux/$destination" \
    >"$verif/$nom/linux.txt" 2>&1 || rc_l=$?
  if [ "$rc_w" -ne "$rc_l" ]; then
    ko "$nom : code de sortie $rc_w sous Windows, $rc_l sous Linux"
    return
  fi
  if ! diff <(sans_cr "$verif/$nom/windows.txt") "$verif/$nom/linux.txt" >/dev/null; then
    ko "$nom : messages différents (voir $verif/$nom)"
    return
  fi
  # Only the date stamps may differ between two runs.
  if diff -r -I '^modifytimestamp: ' -I '^REV:' "$verif/$nom/windows" "$verif/$nom/linux" >"$verif/$nom/diff.txt"; then
    ok "$nom : $(find "$verif/$nom/windows" -type f | wc -l) fichier(s) identiques à ceux de Linux"
  else
    ko "$nom : fichiers différents (voir $verif/$nom/diff.txt)"
  fi
}
conversion ldif "$exemples/responsables.csv" carnet.ldif
conversion ldif-complet --complet --liste "$exemples/responsables.csv" carnet.ldif
conversion vcf --format=vcf "$exemples/responsables.csv" carnet.vcf
conversion par-classe --par-classe --liste "$exemples/eleves_repartis.csv" classes
conversion non-repartis --garder-sans-mel "$exemples/eleves_non_repartis.csv" carnet.ldif

# --- the installer, silent
programmes="$WINEPREFIX/drive_c/Program Files/Convertisseur ONDE"
raccourci="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Convertisseur ONDE.lnk"
cle='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ConvertisseurONDE'
"$wine" "$installateur" /S >/dev/null 2>&1 || true
"$wineserver" -w
if [ -e "$programmes/convertisseur.exe" ] && [ -e "$programmes/onde2carnet.exe" ] \
  && [ -e "$programmes/desinstaller.exe" ] && [ -e "$programmes/LICENCE.txt" ]; then
  ok "installation silencieuse dans Program Files"
else
  ko "installation silencieuse : programmes absents de $programmes"
fi
if [ -e "$raccourci" ]; then ok "raccourci du menu Démarrer"; else ko "raccourci du menu Démarrer absent"; fi
if "$wine" reg query "$cle" 2>/dev/null | tr -d '\r' >"$verif/registre.txt" \
  && grep -q "DisplayVersion.*$version" "$verif/registre.txt"; then
  ok "inscrit dans Ajout/Suppression de programmes"
else
  ko "clé de désinstallation absente du registre"
fi
if "$wine" "$programmes/onde2carnet.exe" --version 2>&1 | grep -q "$version"; then
  ok "onde2carnet.exe installé répond (--version $version)"
else
  ko "onde2carnet.exe installé ne répond pas"
fi

# --- the installed window
"$wine" "$programmes/convertisseur.exe" >"$verif/fenetre.txt" 2>&1 &
fenetre=
for _ in $(seq 60); do
  sleep 1
  fenetre=$(xwininfo -root -tree 2>/dev/null | grep -F '"Convertisseur ONDE' | head -n1 || true)
  [ -n "$fenetre" ] && break
done
if [ -n "$fenetre" ]; then
  sleep 3
  import -window root "$verif/fenetre.png"
  ok "la fenêtre s'ouvre : $(echo "$fenetre" | sed 's/^ *//') (capture : $verif/fenetre.png)"
else
  import -window root "$verif/fenetre.png" 2>/dev/null || true
  ko "la fenêtre ne s'est pas ouverte en 60 s (capture : $verif/fenetre.png)"
fi
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

# --- the uninstaller, silent
"$wine" "$programmes/desinstaller.exe" /S >/dev/null 2>&1 || true
"$wineserver" -w
if [ ! -e "$programmes" ]; then
  ok "désinstallation : dossier supprimé"
else
  ko "désinstallation : il reste $(find "$programmes" | tail -n +2 | tr '\n' ' ')"
fi
if [ ! -e "$raccourci" ]; then ok "désinstallation : raccourci supprimé"; else ko "désinstallation : raccourci restant"; fi
if ! "$wine" reg query "$cle" >/dev/null 2>&1; then
  ok "désinstallation : clé de registre supprimée"
else
  ko "désinstallation : clé de registre restante"
fi

echo
echo "$reussis passed, $echecs failed"
[ "$echecs" -eq 0 ]
