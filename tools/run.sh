#!/usr/bin/env bash
# Builds Gridsifter, puts it into sample/ beside a generated sample data file (made only when none is
# there yet) and starts it.
# Usage: tools/run.sh [--sample-years N]   (default: all 116 years, a 2.2 GB file)
set -euo pipefail
cd "$(dirname "$0")/.."
years=116
while [ $# -gt 0 ]; do
  case "$1" in
    --sample-years) years="$2"; shift 2 ;;
    *) echo "run: unknown option $1" >&2; exit 2 ;;
  esac
done
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release >/dev/null
mkdir -p sample
cp build/release/gridsifter sample/gridsifter
data=sample/scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new
if [ ! -e "$data" ]; then
  bytes=$((years * 4320 * 4321))
  echo "run: no data file in sample/: writing a synthetic one of $years years ($bytes bytes)"
  build/release/make_sample_data "$data" --years "$years"
fi
exec sample/gridsifter
