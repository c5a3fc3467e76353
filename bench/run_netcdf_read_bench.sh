#!/usr/bin/env bash
# Builds the netCDF reader's benchmark, makes a full-size synthetic netCDF file (1901-2024, 1488 months)
# in each layout of make_sample_netcdf if there is none, and times the reader against CDO cutting the
# benchmark's small box out of the same file:
#   cdo -s sellonlatbox,-10,20,30,45 FILE out.nc
# each run after reading the file through once (a warm cache), the order alternating, medians of ROUNDS.
# Then the program's own extractions from each file: the same box written as netCDF, against CDO; the
# many-regions set of the extraction benchmark (500 points and 20 boxes, when bench/run_extraction_bench.sh
# has made build/bench-data/points.csv and boxes.csv) against the box; a whole globe for its peak memory.
# Usage: bench/run_netcdf_read_bench.sh [ROUNDS] [LAYOUT...]   (default 5 rounds, every layout; the
# files lie in build/bench-data/netcdf/, about 5 GB; delete them when the generator changes)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --tests  # cdo
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIDSIFTER_BENCH=ON >/dev/null
cmake --build "$build" --target make_sample_netcdf netcdf_read_bench gridsifter
folder=build/bench-data/netcdf
mkdir -p "$folder"
rounds=${1:-5}
shift || true
layouts=("$@")
[ ${#layouts[@]} -eq 0 ] && layouts=(index spei classic packed lon360 coarse noleap 360_day)
for layout in "${layouts[@]}"; do
  [ -e "$folder/$layout.nc" ] || "$build/make_sample_netcdf" "$folder/$layout.nc" --layout "$layout" --years 124
done
"$build/bench/netcdf_read_bench" compare "$folder" "$rounds" "${layouts[@]}"
for list in points boxes; do
  [ -e "build/bench-data/$list.csv" ] && cp "build/bench-data/$list.csv" "$folder/$list.csv"
done
"$build/bench/netcdf_read_bench" extract "$PWD/$build/gridsifter" "$folder" "$rounds" "${layouts[@]}"
