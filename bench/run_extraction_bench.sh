#!/usr/bin/env bash
# Builds a Release program, makes a full-size sample data file (all 116 years) if there is none, and
# times three complete extractions against `wc -l` on the same file.
# Usage: bench/run_extraction_bench.sh [ROUNDS]   (default 5; the data lies in build/bench-data/)
# The first run writes build/bench-data/reference.sums, the checksums of the three extractions' outputs;
# later runs compare with it. Delete it (and the data file, when the generator changes) to start over.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIDSIFTER_BENCH=ON >/dev/null
cmake --build "$build" --target gridsifter make_sample_data extraction_bench
folder=build/bench-data
mkdir -p "$folder"
cp "$build/gridsifter" "$folder/gridsifter"
if [ ! -e "$folder/scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new" ]; then
  "$build/make_sample_data" "$folder/scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new" --years 116
fi
"$build/bench/extraction_bench" "$folder" "${1:-5}"
