#!/usr/bin/env bash
# Runs the extraction's fault tests that depend on timing for many rounds: a run killed at a random
# moment of its commit (the next run must finish or undo it), and two runs started into one output
# folder at once (one must be refused, or they must follow each other). Reports how the rounds ended.
# Usage: tools/fault_loop.sh [ROUNDS] [BUILD_DIR]     (defaults: 50, build/test)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-50}
build=${2:-build/test}
tests="$build/tests/test_e2e"
if [ ! -x "$tests" ]; then
  echo "fault_loop: $tests is missing; configure with -DGRIDSIFTER_TESTS=ON and build test_e2e" >&2
  exit 2
fi
filter='ExtractCommit.AKillInTheMiddleOfTheMovesIsFinishedOrUndoneByTheNextRun'
filter+=':ExtractCommit.TwoRunsIntoOneFolderAtOnceLeaveTheFilesOfOne'

log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "fault_loop: $rounds rounds of each test, on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
GRIDSIFTER_FAULT_ROUNDS=$rounds "$tests" --gtest_filter="$filter" >"$log" 2>&1 || status=$?
grep -E '^\[ (kills|two runs) \]|^\[ +(OK|FAILED) +\]|Failure' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "fault_loop: FAILED (the whole log follows)"
  cat "$log"
  exit 1
fi
echo "fault_loop: every round passed"
