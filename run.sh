#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the editor. Arguments are passed on;
# the editor runs in examples/ (where rules.mf and descriptions.xml are) unless QUENLOW_DIR names
# another folder holding them.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENLOW_TESTS=OFF >/dev/null
cmake --build "$top/build/release" --target quenlow
# A project named relative to the folder run.sh was called from keeps naming that file.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
cd "${QUENLOW_DIR:-$top/examples}"
export FONTCONFIG_FILE="$top/platform/graphics/fonts.conf"
exec "$top/build/release/quenlow" "${args[@]}"
