#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on a copy of its seed corpus.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
tools/setup.sh --fuzz
# The field tables are computed at compile time; clang's default budget for that is too small for them.
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDSIFTER_FUZZ=ON \
  -DCMAKE_CXX_FLAGS=-fconstexpr-steps=268435456 >/dev/null
cmake --build build/fuzz
status=0
for target in build/fuzz/tests/fuzz/fuzz_*; do
  name=$(basename "$target")
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  # A target may add libFuzzer flags of its own, one line of them in tests/fuzz/<name>.options.
  options=()
  [ -f "tests/fuzz/$name.options" ] && read -r -a options <"tests/fuzz/$name.options"
  echo "== $name for ${seconds}s"
  # An input that takes longer than -timeout is a hang, and fails the target.
  if ! "$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" \
      "${options[@]}" "$work" 2>"build/fuzz/$name.log"; then
    status=1
    tail -n 40 "build/fuzz/$name.log"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|slowest_unit_time_sec|peak_rss_mb)' "build/fuzz/$name.log" || true
  rm -rf "$work"
done
exit $status
