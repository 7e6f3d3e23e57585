#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh [release|clang|asan|fuzz]   (default release)
# Build folders: build/, build-clang/, build-asan/, build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour="${1:-release}"
werror="${BRAVIK_WERROR:-ON}"
case "$flavour" in
  release) dir=build; args=(-DCMAKE_BUILD_TYPE=Release) ;;
  clang) dir=build-clang; args=(-DCMAKE_BUILD_TYPE=Release
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  asan) dir=build-asan; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAVIK_SANITIZE=ON) ;;
  fuzz) dir=build-fuzz; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAVIK_FUZZ=ON
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DBRAVIK_WERROR="$werror" "${args[@]}" >/dev/null
cmake --build "$dir"
