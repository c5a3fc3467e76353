#!/usr/bin/env bash
# Makes sure the tools Gridsifter is built with are installed. As root, missing Debian packages are
# installed with apt-get; otherwise the missing ones are named and the script fails.
# Usage: tools/setup.sh [--tests] [--bench] [--fuzz]
set -euo pipefail

packages=(cmake g++ ninja-build libnetcdf-dev)
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=(libgtest-dev netcdf-bin cdo python3-xarray python3-netcdf4 python3-pandas chromium) ;;
    --bench) packages+=(libbenchmark-dev) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "setup: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
