#!/usr/bin/env bash
# make windows: the Windows programs, their installer and a portable zip, built on
# Debian 12 with mingw-w64 and a static Qt, libxlsxwriter and QtKeychain built once and
# kept in the user's cache.
# The project's own CMake gives each program its icon, version and manifest (if(WIN32)).
#   packaging/windows/windows.sh
# Results in build/windows/paquet/ (ONDE_WINDOWS_BUILD=DIR: another build folder).
set -euo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
ici=$racine/packaging/windows
sortie=${ONDE_WINDOWS_BUILD:-$racine/build/windows}
debut=$SECONDS

etape() { echo "== $* ($((SECONDS - debut)) s)"; }

etape "Outils"
"$ici/outils.sh"

etape "Qt pour Windows"
prefixe_qt=$("$ici/qt-mingw.sh" | tail -n1)
[ -e "$prefixe_qt/.installe" ] || { echo "Qt pour Windows introuvable" >&2; exit 1; }

etape "libxlsxwriter pour Windows"
prefixe_xlsx=$("$ici/xlsxwriter-mingw.sh" | tail -n1)
[ -e "$prefixe_xlsx/.installe" ] || { echo "libxlsxwriter pour Windows introuvable" >&2; exit 1; }

etape "QtKeychain pour Windows"
prefixe_trousseau=$("$ici/qtkeychain-mingw.sh" | tail -n1)
[ -e "$prefixe_trousseau/.installe" ] || { echo "QtKeychain pour Windows introuvable" >&2; exit 1; }

etape "Programmes"
# The tests are built by make windows-test (verifier.sh), in this same folder.
mkdir -p "$sortie"
# A toolchain is read at the first configure only: another Qt means a fresh configure.
if [ -e "$sortie/CMakeCache.txt" ] &&
  ! grep -qxF "Qt6_DIR:PATH=$prefixe_qt/lib/cmake/Qt6" "$sortie/CMakeCache.txt"; then
  rm -rf "$sortie/CMakeCache.txt" "$sortie/CMakeFiles"
fi
cmake -S "$racine" -B "$sortie" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefixe_qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DONDE_XLSXWRITER="$prefixe_xlsx" \
  -DQt6Keychain_DIR="$prefixe_trousseau/lib/cmake/Qt6Keychain" \
  -DONDE_BUILD_TESTS=OFF
cmake --build "$sortie" -j "${ONDE_JOBS:-$(nproc)}" --target convertisseur onde2carnet

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$sortie/CMakeCache.txt")
[ -n "$version" ] || { echo "Version du projet introuvable dans CMakeCache.txt" >&2; exit 1; }
version_qt_deb=$(cat "$prefixe_qt/version-debian.txt")
version_qt=${version_qt_deb%%+*}

etape "Paquet $version"
paquet=$sortie/paquet
nom=ConvertisseurONDE-$version
dossier=$paquet/$nom
rm -rf "$paquet"
mkdir -p "$dossier/licences"

for programme in convertisseur onde2carnet; do
  exe=$(find "$sortie/src" -name "$programme.exe" -type f | head -n1)
  [ -n "$exe" ] || { echo "$programme.exe introuvable" >&2; exit 1; }
  x86_64-w64-mingw32-strip -o "$dossier/$programme.exe" "$exe"
done

# Texts for Notepad: UTF-8 with a byte-order mark, CR LF.
texte_windows() {
  printf '\xEF\xBB\xBF'
  sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$version_qt/g" \
    -e "s/@QT_VERSION_DEBIAN@/$version_qt_deb/g" -e 's/$/\r/' "$@"
}
texte_windows "$ici/LISEZMOI.txt" >"$dossier/LISEZMOI.txt"
{
  texte_windows "$racine/LICENSE"
  printf '\r\n\r\n'
  sed -e "s/@QT_VERSION@/$version_qt/g" -e "s/@QT_VERSION_DEBIAN@/$version_qt_deb/g" \
    -e 's/$/\r/' "$ici/licence-qt.txt"
} >"$dossier/LICENCE.txt"
cp "$prefixe_qt/licences/LGPL-3.0-only.txt" "$dossier/licences/LGPL-3.0.txt"
cp "$prefixe_qt/licences/GPL-3.0-only.txt" "$dossier/licences/GPL-3.0.txt"
cp -r "$prefixe_qt/licences/tiers" "$dossier/licences/tiers"
# The DejaVu fonts that the class sheets carry inside the programs.
cp /usr/share/doc/fonts-dejavu-core/copyright "$dossier/licences/polices-dejavu.txt"
cp "$prefixe_xlsx/licence-libxlsxwriter.txt" "$dossier/licences/libxlsxwriter.txt"
cp "$prefixe_trousseau/licence-qtkeychain.txt" "$dossier/licences/qtkeychain.txt"

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" \
  -DSOURCE="$dossier" \
  -DICONE="$sortie/windows-ressources/icone.ico" \
  -DLICENCE="$dossier/LICENCE.txt" \
  -DSORTIE="$paquet/$nom-setup.exe" \
  "$ici/installateur.nsi"

(cd "$paquet" && zip -q -r -X "$nom-portable.zip" "$nom")

# The Qt source the programs were built from, to publish beside them (LGPL-3).
mkdir -p "$paquet/source-qt"
cp "$prefixe_qt"/source/* "$paquet/source-qt/"

etape "Terminé"
echo "Installateur : $paquet/$nom-setup.exe"
echo "Version portable : $paquet/$nom-portable.zip"
echo "Source de Qt à publier avec eux : $paquet/source-qt/"
