#!/usr/bin/env bash
# make windows-test: checks the Windows build under Wine, in a fresh prefix.
#   - the core's GoogleTest programs and the command-line tests, built with mingw, run
#     under Wine (test_platform also under a Cyrillic and a Japanese system code page);
#   - onde2carnet.exe prints its help, its accents in a console, and writes the same
#     books as the Linux build of the same source (LDIF, vCard with its cards, one book
#     per class), the same workbook of contacts without e-mail and the same class sheets;
#     namesakes that differ only in case get a card each;
#   - the keyring's tests against Wine's Credential Manager (store, read back, replace,
#     forget);
#   - onde2carnet.exe keeps a Radicale book on the loopback in step (first send, unchanged
#     re-run, and a send with the password from the keyring) with the same counts as the
#     Linux build, and so does the window driven through its controls;
#   - the installer runs silently; the installed window converts an example through its
#     own buttons (xdotool under Xvfb) and keeps its settings in the user's AppData; a
#     portable copy keeps them beside itself; the uninstaller removes everything.
# Needs `make windows` first. Results in build/windows/verification/; the window's
# picture also goes to docs/fenetre-windows.png.
set -euo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
ici=$racine/packaging/windows
sortie=${ONDE_WINDOWS_BUILD:-$racine/build/windows}
verif=$sortie/verification

"$ici/outils.sh" wine64 fonts-wine xvfb xauth x11-utils imagemagick xdotool bsdutils poppler-utils unzip \
  googletest locales radicale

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

jobs=${ONDE_JOBS:-$(nproc)}
# A build step, quiet unless it fails.
construire() { # LOG COMMAND...
  local journal=$1
  shift
  "$@" >"$journal" 2>&1 || {
    tail -n 40 "$journal" >&2
    echo "Échec de : $* (journal : $journal)" >&2
    exit 1
  }
}

# The Linux program built from the same tree is the reference.
reference=$racine/build/windows-linux
construire "$sortie/journal-reference.log" cmake -S "$racine" -B "$reference" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DONDE_BUILD_TESTS=OFF -DONDE_BUILD_UI=OFF
construire "$sortie/journal-reference.log" cmake --build "$reference" -j "$jobs" --target onde2carnet
onde2carnet_linux=$(find "$reference/src" -name onde2carnet -type f -perm -u+x | head -n1)

# The test programs, in make windows' own folder, with GoogleTest built by mingw once.
echo "Construction des programmes de test pour Windows"
prefixe_gtest=$("$ici/googletest-mingw.sh" | tail -n1)
construire "$sortie/journal-tests.log" cmake -S "$racine" -B "$sortie" -DONDE_BUILD_TESTS=ON \
  -DGTest_DIR="$prefixe_gtest/lib/cmake/GTest"
construire "$sortie/journal-tests.log" cmake --build "$sortie" -j "$jobs"

# Two more system code pages for Wine to take from the locale: Cyrillic (1251) and
# Japanese (932, two bytes to a character), and the French system of our users.
# Compiled into the build folder: the machine's own locales stay as they are.
locales=$sortie/locales
mkdir -p "$locales"
for l in ru_RU ja_JP fr_FR; do
  [ -e "$locales/$l.UTF-8" ] || localedef -i "$l" -f UTF-8 "$locales/$l.UTF-8" 2>/dev/null \
    || [ -e "$locales/$l.UTF-8" ]
done

rm -rf "$verif"
mkdir -p "$verif"

export WINEPREFIX=$sortie/wine-prefix
WINEDEBUG=-all
# shellcheck source=packaging/windows/wine-env.sh
. "$ici/wine-env.sh"

xvfb_pid=
nettoyer() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap nettoyer EXIT

# The static Qt has only the Windows platform plugin: the window needs a display.
exec 3>"$verif/affichage"
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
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

# --- the core's tests and the command-line tests, under Wine
# Counts of a GoogleTest XML report: tests, failures, skipped.
compter() {
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    cas = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
except Exception:
    cas = []
echecs = sum(1 for c in cas if c.find("failure") is not None)
sautes = sum(1 for c in cas if c.find("failure") is None and c.get("result") == "skipped")
print(len(cas), echecs, sautes)
PY
}
tests_total=0
tests_sautes=0
# NAME PROGRAM [VAR=VALUE...]; with console=1 the program gets a console of its own (a
# terminal, which Wine turns into one) instead of pipes.
suite() {
  local nom=$1 programme=$2
  shift 2
  local xml=$verif/tests/$nom.xml rc=0
  local commande=(timeout 900 env "$@" "$wine" "$programme" "--gtest_output=xml:$(windows "$xml")")
  if [ "${console:-0}" = 1 ]; then
    (cd "$(dirname "$programme")" && script -qefc "$(printf '%q ' "${commande[@]}")" /dev/null) \
      >"$verif/tests/$nom.txt" 2>&1 </dev/null || rc=$?
  else
    (cd "$(dirname "$programme")" && "${commande[@]}") >"$verif/tests/$nom.txt" 2>&1 || rc=$?
  fi
  local n e s
  read -r n e s < <(compter "$xml")
  tests_total=$((tests_total + n))
  tests_sautes=$((tests_sautes + s))
  if [ "$rc" -eq 0 ] && [ "$n" -gt 0 ] && [ "$e" -eq 0 ]; then
    ok "$nom : $((n - s)) tests réussis, $s sautés (ce que ce système n'a pas)"
  else
    ko "$nom : $e échec(s) sur $n tests, code $rc (voir $verif/tests/$nom.txt)"
  fi
}
mkdir -p "$verif/tests"
for t in platform extraction books conversion cli; do
  suite "$t" "$sortie/tests/test_$t.exe"
done
# The workbook's tests again on a French Windows.
suite "books-fr_FR" "$sortie/tests/test_books.exe" LOCPATH="$locales" LC_ALL=fr_FR.UTF-8
console=1 suite windows "$sortie/tests/test_windows.exe"
# Windows always has its Credential Manager: no keyring-less run here. Wine's keeps its
# credentials in the registry, not in the user's folder, which holds no file to search:
# envoi_radicale.py searches the whole prefix for the password instead.
suite trousseau "$sortie/tests/test_trousseau.exe" \
  GTEST_FILTER='-SansTrousseau.*:TrousseauCles.AucunFichierNeContientLeMotDePasse'
# The tests of code pages run in the system's: Cyrillic, then Japanese.
for cas in ru_RU:1251 ja_JP:932; do
  suite "platform-$cas" "$sortie/tests/test_platform.exe" LOCPATH="$locales" LC_ALL="${cas%%:*}.UTF-8"
  if grep -q 'name="CelleDuSysteme"[^>]*result="completed"' "$verif/tests/platform-$cas.xml" 2>/dev/null; then
    ok "page de code ${cas##*:} du système : lue et écrite comme telle"
  else
    ko "page de code ${cas##*:} : Wine ne l'a pas prise du locale ${cas%%:*}"
  fi
done
for cible in lecture ligne conversion reglages; do
  if timeout 300 "$wine" "$sortie/fuzz/rejouer_$cible.exe" "$(windows "$racine/fuzz/regressions/$cible")" \
    "$(windows "$racine/fuzz/graines/$cible")" >"$verif/tests/rejouer_$cible.txt" 2>&1; then
    ok "rejouer_$cible : découvertes et graines rejouées"
  else
    ko "rejouer_$cible (voir $verif/tests/rejouer_$cible.txt)"
  fi
done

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

# --- accents in a console: wide characters there, whatever its code page
script -qefc "$(printf '%q ' "$wine" "$portable/onde2carnet.exe" 'Z:\nulle\part.csv' 'Z:\nulle\carnet.ldif')" \
  /dev/null >"$verif/console-brut.txt" 2>&1 </dev/null || true
# what the terminal shows, without its cursor and colour codes
sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$verif/console-brut.txt" >"$verif/console.txt"
if grep -qF "L'extraction « Z:\nulle\part.csv » est introuvable." "$verif/console.txt"; then
  ok "onde2carnet.exe dans une console : accents et guillemets justes"
else
  ko "onde2carnet.exe dans une console : texte abîmé (voir $verif/console.txt)"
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

# --- files written beside the books: the same contents as Linux's
annexes() { # NOM LOCALE OPTION FICHIER EXTRACTION: the run with OPTION=FICHIER, the Windows
  # one on a system of that locale (Wine takes the user's locale from it), the Linux one
  # under a French system
  local nom=$1 locale=$2 option=$3 fichier=$4 extraction=$5
  mkdir -p "$verif/$nom/windows" "$verif/$nom/linux"
  LOCPATH="$locales" LC_ALL=$locale "$wine" "$portable/onde2carnet.exe" --garder-sans-mel \
    "$option=$(windows "$verif/$nom/windows/$fichier")" \
    "$(windows "$extraction")" "$(windows "$verif/$nom/windows/carnet.ldif")" >"$verif/$nom/windows.txt" 2>&1
  LOCPATH="$locales" LC_ALL=fr_FR.UTF-8 "$onde2carnet_linux" --garder-sans-mel "$option=$verif/$nom/linux/$fichier" "$extraction" \
    "$verif/$nom/linux/carnet.ldif" >"$verif/$nom/linux.txt" 2>&1
}
pages() { pdfinfo "$1" | grep -E '^(Pages|Page size):'; }
texte_des_pages() { pdftotext -layout "$1" -; }
# The workbook and the class sheets, from a Windows of each language our users may have:
# nothing in them may follow the system's language.
for systeme in C.UTF-8:anglais fr_FR.UTF-8:français; do
  locale=${systeme%%:*}
  langue=${systeme##*:}
  # the workbook: the same sheet, the same cells (its properties hold the moment it was made)
  annexes "classeur-$langue" "$locale" --sans-mel sans_mel.xlsx "$exemples/eleves_repartis.csv"
  identiques=1
  for partie in xl/worksheets/sheet1.xml xl/sharedStrings.xml xl/styles.xml xl/workbook.xml; do
    cmp -s <(unzip -p "$verif/classeur-$langue/windows/sans_mel.xlsx" "$partie") \
      <(unzip -p "$verif/classeur-$langue/linux/sans_mel.xlsx" "$partie") || identiques=0
  done
  if [ -s "$verif/classeur-$langue/windows/sans_mel.xlsx" ] && [ "$identiques" = 1 ]; then
    ok "classeur des contacts sans mél (Windows en $langue) : mêmes feuille et cellules que sous Linux"
  else
    ko "classeur des contacts sans mél (Windows en $langue) différent de celui de Linux (voir $verif/classeur-$langue)"
  fi
  # the class sheets: the same pages and text, in the same order
  annexes "fiches-$langue" "$locale" --fiches fiches_classes.pdf "$exemples/eleves_repartis.csv"
  if [ -s "$verif/fiches-$langue/windows/fiches_classes.pdf" ] \
    && diff <(pages "$verif/fiches-$langue/windows/fiches_classes.pdf") \
      <(pages "$verif/fiches-$langue/linux/fiches_classes.pdf") >/dev/null \
    && diff <(texte_des_pages "$verif/fiches-$langue/windows/fiches_classes.pdf") \
      <(texte_des_pages "$verif/fiches-$langue/linux/fiches_classes.pdf") >"$verif/fiches-$langue/diff.txt"; then
    ok "fiches de classe (Windows en $langue) : mêmes pages et même texte, dans le même ordre, que sous Linux"
  else
    ko "fiches de classe (Windows en $langue) différentes de celles de Linux (voir $verif/fiches-$langue)"
  fi
done

# --- namesakes: on Windows, names that differ only in case are one file name
mkdir -p "$verif/homonymes"
{
  head -n1 "$exemples/responsables.csv"
  printf 'MME;MARTIN;MARTIN;Marie;1 rue A;69001;LYON;FRANCE;marie@a.fr;Oui;;;;;;MARTIN;L\xe9a;01/02/2019;CP;;;;;;;;;;;\r\n'
  printf 'MME;Martin;Martin;Marie;2 rue B;69001;LYON;FRANCE;marie@b.fr;Oui;;;;;;Martin;Tom;01/02/2019;CP;;;;;;;;;;;\r\n'
} >"$verif/homonymes/responsables.csv"
"$wine" "$portable/onde2carnet.exe" --format=vcf "$(windows "$verif/homonymes/responsables.csv")" \
  "$(windows "$verif/homonymes/carnet.vcf")" >"$verif/homonymes/sortie.txt" 2>&1
cartes=$(ls "$verif/homonymes/VCards" 2>/dev/null | tr '\n' '|')
if [ "$cartes" = "MARTIN Marie.vcf|Martin Marie (2).vcf|" ] \
  && grep -q "marie@b.fr" "$verif/homonymes/VCards/Martin Marie (2).vcf"; then
  ok "homonymes à la casse près : une fiche chacun (« Martin Marie (2).vcf »)"
else
  ko "homonymes à la casse près : fiches « $cartes » (voir $verif/homonymes)"
fi

# --- the online book: a Radicale on the loopback kept in step, as the Linux program does
envoi=("$wine" "$portable/onde2carnet.exe" "$onde2carnet_linux" "$exemples/eleves_repartis.csv")
if timeout 900 /usr/bin/python3 "$ici/envoi_radicale.py" envoi "${envoi[@]}" \
  >"$verif/carnet-en-ligne.txt" 2>&1; then
  ok "carnet en ligne : premier envoi et envoi inchangé à un Radicale, comme sous Linux"
else
  ko "carnet en ligne : envoi à un Radicale (voir $verif/carnet-en-ligne.txt)"
fi
# The password that a user saved once, from the Credential Manager.
if timeout 900 /usr/bin/python3 "$ici/envoi_radicale.py" trousseau "${envoi[@]}" \
  "$sortie/tests/memoriser_mot_de_passe.exe" >"$verif/carnet-en-ligne-trousseau.txt" 2>&1; then
  ok "carnet en ligne : mot de passe du gestionnaire d'identification, mêmes comptes que sous Linux, jamais en clair"
else
  ko "carnet en ligne : mot de passe du gestionnaire d'identification (voir $verif/carnet-en-ligne-trousseau.txt)"
fi

# The window as the client, through its own controls.
rm -f "$verif/fenetre-enligne.ini"
if timeout 900 /usr/bin/python3 "$ici/envoi_radicale.py" fenetre "$wine" \
  "$sortie/tests/fenetre_enligne.exe" "$onde2carnet_linux" "$exemples/eleves_repartis.csv" \
  "$verif/fenetre-enligne.ini" >"$verif/carnet-en-ligne-fenetre.txt" 2>&1; then
  ok "carnet en ligne depuis la fenêtre : premier envoi et envoi inchangé, comme sous Linux"
else
  ko "carnet en ligne depuis la fenêtre (voir $verif/carnet-en-ligne-fenetre.txt)"
fi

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

# --- the installed window, driven from the keyboard as a user would
# The id of the first window whose title matches, once it is there (60 s at most).
attendre_fenetre() {
  local id
  for _ in $(seq 120); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}
# Keys to the window: focused first (Xvfb has no window manager to do it).
touches() { # WINDOW KEY...
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.5
  xdotool key "$@"
}
fermee() { # WINDOW: gone within 30 s?
  for _ in $(seq 60); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.5
  done
  return 1
}
titre='^Convertisseur ONDE – '
# the extraction in a folder of C:, as on a school office's PC
essai=$WINEPREFIX/drive_c/Ecole
mkdir -p "$essai"
cp "$exemples/responsables.csv" "$essai/"
"$wine" "$programmes/convertisseur.exe" >"$verif/fenetre.txt" 2>&1 &
if fenetre=$(attendre_fenetre "$titre"); then
  ok "la fenêtre installée s'ouvre : $(xdotool getwindowname "$fenetre")"
  sleep 2
  # « Ouvrir... » (Alt+O), the extraction typed into the file dialog
  touches "$fenetre" alt+o
  if dialogue=$(attendre_fenetre '^Ouvrir$'); then
    sleep 1
    xdotool type --delay 20 'C:\Ecole\responsables.csv'
    xdotool key Return
    sleep 3
    import -window "$fenetre" "$verif/fenetre.png"
    cp "$verif/fenetre.png" "$racine/docs/fenetre-windows.png"
    ok "extraction choisie dans le dialogue « Ouvrir » (capture : docs/fenetre-windows.png)"
  else
    ko "le dialogue « Ouvrir » ne s'est pas ouvert"
  fi
  # « Lancer le traitement » (Alt+L), then the message that says it is done
  touches "$fenetre" alt+l
  if message=$(attendre_fenetre '^Convertisseur ONDE$'); then
    touches "$message" Return
    fermee "$message" || true
  fi
  livre=$essai/responsables.ldif
  if [ -s "$livre" ] && diff -I '^modifytimestamp: ' "$livre" "$verif/ldif/linux/carnet.ldif" >"$verif/fenetre-diff.txt"; then
    ok "le bouton « Lancer le traitement » écrit le même carnet que onde2carnet sous Linux"
  else
    ko "carnet de la fenêtre absent ou différent (voir $verif/fenetre-diff.txt)"
  fi
  # « Quitter » (Alt+Q) saves the settings: in the user's AppData for an installed program
  touches "$fenetre" alt+q
  fermee "$fenetre" || ko "la fenêtre ne se ferme pas sur « Quitter »"
  "$wineserver" -w
  reglages=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/convertisseur/convertisseur.ini' 2>/dev/null | head -n1)
  if [ -n "$reglages" ] && grep -qF 'Dossier entrée=C:\Ecole' "$reglages" \
    && [ ! -e "$programmes/convertisseur.ini" ]; then
    ok "réglages enregistrés dans ${reglages#"$WINEPREFIX/"}"
  else
    ko "réglages absents du dossier AppData de l'utilisateur"
  fi
else
  import -window root "$verif/fenetre.png" 2>/dev/null || true
  ko "la fenêtre ne s'est pas ouverte en 60 s (capture : $verif/fenetre.png)"
fi
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

# --- a portable copy keeps its settings beside itself
cp -r "$portable" "$verif/portable"
"$wine" "$verif/portable/convertisseur.exe" >"$verif/portable.txt" 2>&1 &
if fenetre=$(attendre_fenetre "$titre"); then
  sleep 2
  touches "$fenetre" alt+q
  fermee "$fenetre" || true
  "$wineserver" -w
  if [ -s "$verif/portable/convertisseur.ini" ]; then
    ok "version portable : réglages à côté du programme"
  else
    ko "version portable : pas de convertisseur.ini à côté du programme"
  fi
else
  ko "la fenêtre de la version portable ne s'est pas ouverte"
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
echo "Sous Wine : $tests_total tests des programmes de test, dont $tests_sautes sautés."
echo "$reussis passed, $echecs failed"
[ "$echecs" -eq 0 ]
