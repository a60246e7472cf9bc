#!/usr/bin/env bash
# The vCard runs of onde2carnet.exe, many times and several at once under Wine, each in a
# fresh folder, with a new wineserver now and then: a fault at the end of a run or at the
# program's exit shows only once in hundreds of runs.
#   packaging/windows/boucle_cartes.sh [RUNS [AT_ONCE [RUNS_PER_WINESERVER]]]
# Needs `make windows` (or ONDE2CARNET_EXE=path/to/onde2carnet.exe). Each failed run keeps
# its folder and what it printed in build/windows/boucle-cartes/; with Wine's own debugger
# as the prefix's, a crash prints its backtrace there.
set -euo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
sortie=${ONDE_WINDOWS_BUILD:-$racine/build/windows}
runs=${1:-400}
ensemble=${2:-4}
parServeur=${3:-100}

exe=${ONDE2CARNET_EXE:-$(find "$sortie/paquet" -name onde2carnet.exe -type f 2>/dev/null | head -n1)}
[ -n "$exe" ] && [ -f "$exe" ] || {
  echo "onde2carnet.exe introuvable : lancez d'abord « make windows »." >&2
  exit 1
}

travail=$sortie/boucle-cartes
rm -rf "$travail"
mkdir -p "$travail/runs"

export WINEPREFIX=$travail/wine-prefix
# shellcheck source=packaging/windows/wine-env.sh
. "$(dirname "$0")/wine-env.sh"
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

windows() { printf 'Z:%s' "${1//\//\\}"; }
export -f windows
export wine exe travail
extraction=$racine/examples/eleves_repartis.csv
export extraction

# One run: K, then whether it writes one book per class. Prints "K CODE".
un_run() {
  local k=$1 classes=$2 dossier=$travail/runs/$1 rc=0
  mkdir -p "$dossier"
  local args=(--format=vcf --complet --garder-sans-mel)
  local destination=$dossier/carnet.vcf
  if [ "$classes" = 1 ]; then
    args+=(--par-classe)
    destination=$dossier/classes
  fi
  timeout 300 "$wine" "$exe" "${args[@]}" "$(windows "$extraction")" "$(windows "$destination")" \
    >"$dossier/sortie.txt" 2>&1 || rc=$?
  echo "$k $rc"
  # a run that went well leaves nothing behind
  [ "$rc" -ne 0 ] || rm -rf "$dossier"
}
export -f un_run

fait=0
: >"$travail/codes.txt"
while [ "$fait" -lt "$runs" ]; do
  lot=$((runs - fait < parServeur ? runs - fait : parServeur))
  for ((k = fait; k < fait + lot; k++)); do echo "$k $((k % 2))"; done |
    xargs -P "$ensemble" -n 2 bash -c 'un_run "$0" "$1"' >>"$travail/codes.txt"
  fait=$((fait + lot))
  # a new wineserver for the next lot, as a new session would have
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
done

reussis=$(awk '$2 == 0' "$travail/codes.txt" | wc -l)
echecs=$(awk '$2 != 0' "$travail/codes.txt" | wc -l)
if [ "$echecs" -gt 0 ]; then
  echo "Runs échoués (dossier, code) :"
  awk '$2 != 0 {print "  " $1 " : code " $2}' "$travail/codes.txt"
  echo "Sorties gardées dans $travail/runs/"
fi
echo "boucle-cartes: $reussis passed, $echecs failed"
[ "$echecs" -eq 0 ]
