#!/usr/bin/env bash
# Checks that the folders of src/ include one another only downwards in the order below, which makes a
# cycle impossible; prints the graph of which folder includes which. Usage: tools/check_layers.sh [--graph]
# A new folder takes its place in the list; a folder missing from it fails the check.
set -euo pipefail
cd "$(dirname "$0")/.."
# Lowest first. The extract run's stages go source -> pass -> analysis/picture -> writers -> commit;
# regions/ sits below them all, since the writers and the netCDF module take RegionData.
order=(text grid polygon regions textfile output netcdf source pass analysis picture commit writers run cli dialog driver)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
status=0
for folder in src/*/; do
  from=$(basename "$folder")
  if [ -z "${rank[$from]+x}" ]; then
    echo "check_layers: src/$from is not in the order of tools/check_layers.sh" >&2
    status=1
    continue
  fi
  targets=$(grep -ho '^#include "[a-z_]*/' "$folder"* | sed 's/#include "//; s,/$,,' | sort -u | grep -vx "$from" || true)
  [ "${1:-}" = --graph ] && echo "$from -> $(echo $targets)"
  for to in $targets; do
    if [ -z "${rank[$to]+x}" ] || [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      echo "check_layers: src/$from includes $to/, which is not below it:" >&2
      grep -ln "^#include \"$to/" "$folder"* | sed 's/^/  /' >&2
      status=1
    fi
  done
done
exit $status
