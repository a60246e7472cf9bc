#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Seeds come from tests/data/ and examples/; new findings land in fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
duree=${1:-60}
shift || true
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=(lecture ligne conversion)

scripts/setup.sh clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

for cible in "${cibles[@]}"; do
  corpus=fuzz/corpus-$cible
  mkdir -p "$corpus" fuzz/findings
  # Seed corpus: fixtures and examples, plus the kept findings.
  find tests/data examples fuzz/regressions -type f \( -name '*.csv' -o -name '*.txt' -o -name '*.ldif' -o -name '*.bin' \) \
    -size -64k -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
  echo "== fuzz_$cible: ${duree}s"
  build/fuzz/fuzz/fuzz_$cible "$corpus" -max_total_time="$duree" -max_len=65536 \
    -rss_limit_mb=4096 -timeout=20 -artifact_prefix=fuzz/findings/"$cible"- -print_final_stats=1 \
    2>&1 | tail -n 25
done
