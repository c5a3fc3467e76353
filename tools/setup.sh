#!/usr/bin/env bash
# Makes sure the tools Gridsifter is built with are there. A tool counts as there when it works,
# however it was installed (a command on the PATH, a CMake package CMake finds); only for what is
# missing are Debian packages installed with apt-get (as root) or named (otherwise, and the script
# fails).
# Usage: tools/setup.sh [--tests] [--bench] [--fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: tools/setup.sh [--tests] [--bench] [--fuzz]"; }

# What each part of the build needs, one "KIND NAME PACKAGE" a line: KIND says how NAME is checked
# (command: on the PATH; cmake-package: found by CMake's find_package; pkg-config: a module pkg-config
# knows; python-module: importable by the system's python3, which the tests use; fuzzer-runtime:
# clang++ links a libFuzzer target), PACKAGE is the Debian package that provides it.
build_needs=(
  "command cmake cmake"
  "command ninja ninja-build"
  "command g++ g++"
  "command pkg-config pkg-config"
  "pkg-config netcdf libnetcdf-dev"
  "pkg-config hdf5 libhdf5-dev"
  "cmake-package nlohmann_json nlohmann-json3-dev"
)
# The tests also drive the field's own tools on the program's files, and a real browser.
tests_needs=(
  "cmake-package GTest libgtest-dev"
  "command ncdump netcdf-bin"
  "command cdo cdo"
  "python-module xarray python3-xarray"
  "python-module netCDF4 python3-netcdf4"
  "python-module pandas python3-pandas"
  "command chromium chromium"
  "command clang-format clang-format"
)
bench_needs=(
  "cmake-package benchmark libbenchmark-dev"
)
fuzz_needs=(
  "command clang++ clang"
  "fuzzer-runtime libFuzzer libclang-rt-dev"
)

needs=("${build_needs[@]}")
for arg in "$@"; do
  case "$arg" in
    --tests) needs+=("${tests_needs[@]}") ;;
    --bench) needs+=("${bench_needs[@]}") ;;
    --fuzz) needs+=("${fuzz_needs[@]}") ;;
    -h | --help) usage; exit 0 ;;
    *) echo "setup: unknown option $arg" >&2; usage >&2; exit 2 ;;
  esac
done

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT

# One throw-away CMake project looks for all the CMake packages at once (its configure step, which
# looks at the compiler, is most of the time) and names those it does not find.
missing_cmake_packages=()
find_cmake_packages() {
  local names=("$@")
  [ ${#names[@]} -eq 0 ] && return 0
  if ! command -v cmake >/dev/null; then
    missing_cmake_packages=("${names[@]}")
    return 0
  fi
  {
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\n'
    for name in "${names[@]}"; do
      printf 'find_package(%s QUIET)\nif(NOT %s_FOUND)\n  message(STATUS "missing: %s")\nendif()\n' \
        "$name" "$name" "$name"
    done
  } >"$probe/CMakeLists.txt"
  mapfile -t missing_cmake_packages < <(cmake -S "$probe" -B "$probe/build" 2>/dev/null | sed -n 's/^-- missing: //p')
}

has_fuzzer_runtime() {
  command -v clang++ >/dev/null || return 1
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/fuzz.cc"
  clang++ -fsanitize=fuzzer "$probe/fuzz.cc" -o "$probe/fuzz" >/dev/null 2>&1
}

is_there() {
  case "$1" in
    command) command -v "$2" >/dev/null ;;
    cmake-package) ! printf '%s\n' "${missing_cmake_packages[@]}" | grep -qx "$2" ;;
    pkg-config) command -v pkg-config >/dev/null && pkg-config --exists "$2" ;;
    python-module) [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $2" 2>/dev/null ;;
    fuzzer-runtime) has_fuzzer_runtime ;;
    *) echo "setup: unknown kind of need $1" >&2; exit 2 ;;
  esac
}

missing_packages() {
  local need kind name package cmake_names=()
  for need in "${needs[@]}"; do
    read -r kind name package <<<"$need"
    [ "$kind" = cmake-package ] && cmake_names+=("$name")
  done
  find_cmake_packages "${cmake_names[@]}"
  for need in "${needs[@]}"; do
    read -r kind name package <<<"$need"
    is_there "$kind" "$name" || echo "$package"
  done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "setup: missing: ${missing[*]} (Debian packages)" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  echo "setup: or install the tools another way and make them findable (commands on the PATH, CMake packages" >&2
  echo "setup: through CMAKE_PREFIX_PATH)" >&2
  exit 1
fi
echo "setup: installing ${missing[*]} with apt-get"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
mapfile -t still < <(missing_packages)
if [ ${#still[@]} -ne 0 ]; then
  echo "setup: still missing after installing: ${still[*]}" >&2
  exit 1
fi
