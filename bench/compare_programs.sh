#!/usr/bin/env bash
# Two builds of the program on the same runs, alternated round by round (which goes first swaps each
# round), warm, with medians, ranges and peak memory: for a before/after figure where the host's speed
# drifts more between two benchmark runs than the change moves it.
# Usage: bench/compare_programs.sh BEFORE_FOLDER AFTER_FOLDER [ROUNDS]
#   Each folder holds its ./gridsifter (and its netCDF module), the data file and the points.csv and
#   boxes.csv that bench/extraction_bench.cc writes there; ROUNDS defaults to 10. The runs: the dialog's
#   small box, date-line box and whole globe, the command line's whole globe as TSF, and the scattered set.
set -euo pipefail
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
rounds=${3:-10}
data=scPDSI.cru.3.25.GLOBAL.1901.2016.dat.new
raw=$(mktemp)
timing=$(mktemp)
trap 'rm -f "$raw" "$timing"' EXIT

one() {  # FOLDER LABEL RUN
  local answers=""
  cd "$1"
  rm -f "$data.TSF" "$data.XY"
  rm -rf out
  cat "$data" > /dev/null
  case $3 in
    small) answers='\n45.0\n30.0\n20.0\n-10.0\nT\n1901\n2016\nT\n' ;;
    date-line) answers='\n10.0\n-10.0\n-170.0\n170.0\nT\n1901\n2016\nT\n' ;;
    globe) answers='\n90.0\n-90.0\n180.0\n-180.0\nT\n1901\n2016\nT\n' ;;
  esac
  case $3 in
    small | date-line | globe) /usr/bin/time -f "%e %M" -o "$timing" ./gridsifter < <(printf "$answers") > /dev/null ;;
    extract-globe) /usr/bin/time -f "%e %M" -o "$timing" ./gridsifter extract --quiet --data "$data" \
      --box globe=90,-90,180,-180 --format tsf --out out > /dev/null ;;
    scattered) /usr/bin/time -f "%e %M" -o "$timing" ./gridsifter extract --quiet --data "$data" \
      --regions points.csv --regions boxes.csv --years 1901-2016 --format tsf,xy,csv --out out > /dev/null 2>&1 ;;
  esac
  rm -f "$data.TSF" "$data.XY"
  rm -rf out
  sync
  echo "$2 $3 $(cat "$timing")" >> "$raw"
}

for ((r = 0; r < rounds; r++)); do
  for run in small date-line globe extract-globe scattered; do
    if ((r % 2 == 0)); then one "$before" before $run; one "$after" after $run
    else one "$after" after $run; one "$before" before $run; fi
  done
  echo -n " $((r + 1))" >&2
done
echo >&2
python3 - "$raw" <<'PY'
import collections, statistics, sys
seconds, peak = collections.defaultdict(list), collections.defaultdict(float)
for line in open(sys.argv[1]):
    who, run, s, kb = line.split()
    seconds[(who, run)].append(float(s))
    peak[(who, run)] = max(peak[(who, run)], int(kb) / 1024)
print("| run | before s (range) | after s (range) | after / before | peak MB before / after |")
print("|---|---:|---:|---:|---:|")
for run in ["small", "date-line", "globe", "extract-globe", "scattered"]:
    b, a = seconds[("before", run)], seconds[("after", run)]
    mb, ma = statistics.median(b), statistics.median(a)
    print(f"| {run} | {mb:.3f} ({min(b):.3f}-{max(b):.3f}) | {ma:.3f} ({min(a):.3f}-{max(a):.3f}) | {ma / mb:.2f} "
          f"| {peak[('before', run)]:.1f} / {peak[('after', run)]:.1f} |")
PY
