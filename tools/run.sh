#!/usr/bin/env bash
# Builds Gridsifter, puts it into sample/ beside a generated sample data file (made only when none is
# there yet) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
usage: tools/run.sh [--sample-years N] [--new-sample]

Builds the program (build/release), writes a synthetic sample data file into sample/ when there is
none yet, and starts the program there.

  --sample-years N  the sample holds the years 1901 to 1900+N (N from 1 to 116; default 116, a 2.2 GB
                    file); with an existing sample of another size, the run stops and says so
  --new-sample      writes the sample anew even when one exists
  -h, --help        prints this text
EOF
}

data=sample/scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new
record_bytes=4321        # 720 six-character fields and a line feed
year_bytes=$((12 * 360 * record_bytes))

years=116
years_given=false
new_sample=false
while [ $# -gt 0 ]; do
  case "$1" in
    --sample-years)
      if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$((10#$2))" -lt 1 ] || [ "$((10#$2))" -gt 116 ]; then
        echo "run: --sample-years needs a number of years from 1 to 116, as in: tools/run.sh --sample-years 5" >&2
        exit 2
      fi
      years=$((10#$2))
      years_given=true
      shift 2
      ;;
    --new-sample) new_sample=true; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

# The sample there already: its size says how many years it holds.
if [ -e "$data" ] && ! $new_sample && $years_given; then
  bytes=$(stat -c %s "$data")
  if [ "$bytes" -ne $((years * year_bytes)) ]; then
    if [ $((bytes % year_bytes)) -eq 0 ]; then
      held="$((bytes / year_bytes)) years"
    else
      held="$bytes bytes, not a whole number of years"
    fi
    echo "run: $data holds $held, not the $years asked for." >&2
    echo "run: to write it anew with $years years: tools/run.sh --sample-years $years --new-sample" >&2
    echo "run: to use it as it is: tools/run.sh" >&2
    exit 2
  fi
fi

tools/setup.sh
echo "run: building build/release"
if ! configure_log=$(cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release 2>&1); then
  echo "$configure_log" >&2
  echo "run: configuring the build failed" >&2
  exit 1
fi
if ! cmake --build build/release; then
  echo "run: the build failed (its messages are above)" >&2
  exit 1
fi
mkdir -p sample
# The program and its netCDF module, which runs that read or write netCDF load from beside it.
cp build/release/gridsifter build/release/gridsifter-netcdf.so sample/
if [ ! -e "$data" ] || $new_sample; then
  echo "run: writing a synthetic data file of $years years into sample/ ($((years * year_bytes)) bytes)"
  rm -f "$data"
  build/release/make_sample_data "$data" --years "$years"
fi
exec sample/gridsifter
