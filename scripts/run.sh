#!/usr/bin/env bash
# Opens the program once it is built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -x build/release/src/ui/convertisseur ]; then
  exec build/release/src/ui/convertisseur "$@"
fi
echo "Construit : build/release/src/cli/onde2carnet (la fenêtre n'existe pas encore)."
