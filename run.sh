#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the editor. Arguments are passed on;
# the editor runs in examples/ (where rules.mf and descriptions.xml are) unless QUENLOW_DIR names
# another folder holding them.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENLOW_TESTS=OFF >/dev/null
cmake --build "$top/build/release" --target quenlow
cd "${QUENLOW_DIR:-$top/examples}"
export FONTCONFIG_FILE="$top/platform/graphics/fonts.conf"
exec "$top/build/release/quenlow" "$@"
