#!/usr/bin/env bash
# The whole benchmark, in one command (about 5 minutes on 2 cores):
#   bench/run.sh            build what it needs, then time everything
#   bench/run.sh --rapide   small files, one run each: to try the script out
# BUILD (default build/bench) is the release build it configures; WORK (default
# build/bench-travail) holds the generated extractions and the books.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build/bench}
WORK=${WORK:-build/bench-travail}

scripts/setup.sh libbenchmark-dev time mawk

cmake --preset release -B "$BUILD" -DONDE_BENCH=ON >/dev/null
cibles=(onde2carnet plancher_fichiers bench_coeur convertisseur premiere_peinture)
cmake --build "$BUILD" -j "$(nproc)" --target "${cibles[@]}"

echo "== Machine : $(nproc) cœurs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | xargs)," \
     "$(free -g | awk '/^Mem:/ {print $2}') Gio, $(date -u '+%Y-%m-%d %H:%M UTC')," \
     "charge $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== Fonctions internes (Google Benchmark)"
"$BUILD/bench/bench_coeur" --benchmark_min_time=0.2 | grep -v '^\*\*\*'

echo "== onde2carnet et fenêtre, contre leurs planchers"
/usr/bin/python3 bench/mesurer.py --construction "$BUILD" --travail "$WORK" "$@"
