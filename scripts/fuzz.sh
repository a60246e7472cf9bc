#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given time, one after the other,
# in one process each.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   targets: lecture ligne conversion reglages reponses_dav
# The build folder is build/fuzz unless ONDE_FUZZ_BUILD names another.
# Each target's corpus (fuzz/corpus-TARGET, not kept in git) starts from its seeds
# (fuzz/graines/TARGET), its kept findings (fuzz/regressions/TARGET) and, for the loading
# target, the extractions of tests/data/ and examples/. New findings land in
# BUILD/findings/; copy each one, once fixed, to fuzz/regressions/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
duree=${1:-60}
shift || true
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=(lecture ligne conversion reglages reponses_dav)
build=$(realpath -m "${ONDE_FUZZ_BUILD:-build/fuzz}")

scripts/setup.sh clang-14 libclang-rt-14-dev
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j 2 --target "${cibles[@]/#/fuzz_}"

mkdir -p "$build/findings"
for cible in "${cibles[@]}"; do
  # absolute: the whole-run target changes its current folder
  corpus=$PWD/fuzz/corpus-$cible
  mkdir -p "$corpus"
  cp -n fuzz/graines/"$cible"/* fuzz/regressions/"$cible"/* "$corpus"/ 2>/dev/null || true
  if [ "$cible" = lecture ]; then
    find tests/data examples -type f -name '*.csv' -size -64k -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
  fi
  echo "== fuzz_$cible: ${duree}s"
  # one process (no -jobs): the machine is shared
  statut=0
  "$build"/fuzz/fuzz_"$cible" "$corpus" -max_total_time="$duree" -max_len=65536 \
    -rss_limit_mb=4096 -timeout=20 -artifact_prefix="$build/findings/$cible-" \
    -print_final_stats=1 >"$build/fuzz_$cible.log" 2>&1 || statut=$?
  grep -E "^(Done|stat::|SUMMARY|==[0-9]+==ERROR|.*deadly signal)" "$build/fuzz_$cible.log" || tail -n 25 "$build/fuzz_$cible.log"
  [ "$statut" -eq 0 ] || echo "fuzz_$cible: finding (exit $statut), see $build/fuzz_$cible.log"
  echo "corpus: $(find "$corpus" -type f | wc -l) entrées"
done
