#!/usr/bin/env bash
# Builds a Release program, makes a full-size sample data file (all 116 years) if there is none, and
# runs the whole-program benchmark on it (bench/extraction_bench.cc says what it measures and how).
# Usage: bench/run_extraction_bench.sh [ROUNDS] [--only PART,...]
#   ROUNDS defaults to 5; PARTS are floors, dialog, extract, scattered, polygons, startup and cdo (default: all),
#   e.g. `--only startup` for a quick check. The data lies in build/bench-data/.
# The first run writes build/bench-data/reference.sums, the checksums of the runs' outputs; later
# runs compare with it. Delete it (and the data file, when the generator changes) to start over.
# With cdo on the PATH, the same grid as netCDF is kept there too (made once per data file).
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
"$build/bench/extraction_bench" "$folder" "$@"
