#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root or with
# sudo), configures and builds everything into build/, then runs the example
# program, which writes what it makes below build/example/.
#
#   ./setup.sh [CMAKE_OPTION...]     e.g. ./setup.sh -DZEB_WERROR=ON
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ clang libclang-rt-14-dev zlib1g-dev libexpat1-dev
          libgtest-dev libgmock-dev libbenchmark-dev zip unzip python3 libxml2-utils 7zip
          pkg-config libexempi-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja "$@"
cmake --build build

rm -rf build/example
mkdir -p build/example
TMPDIR="$PWD/build/example" ./build/examples/jobbag_example
