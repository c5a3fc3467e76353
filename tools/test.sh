#!/usr/bin/env bash
# Checks the folders include one another only downwards, builds Gridsifter with its tests and runs
# them all, the slow ones (ctest label `slow`) included.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/check_layers.sh
tools/setup.sh --tests
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDSIFTER_TESTS=ON -DGRIDSIFTER_WERROR=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
