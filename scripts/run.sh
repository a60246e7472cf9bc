#!/usr/bin/env bash
# Opens the program once it is built.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/release/src/ui/convertisseur "$@"
