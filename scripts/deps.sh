#!/usr/bin/env bash
# Installs the Debian packages the build, the tests or the simulator need, when they are missing.
# Usage: scripts/deps.sh [build|test|all]
set -euo pipefail
what=${1:-all}

packages=(cmake ninja-build g++ lld python3 googletest libgtest-dev libgmock-dev libbenchmark-dev libpng-dev)
if [ "$what" != build ]; then
    # Independent checkers of what the firmware writes, fuzzers, plots and the target toolchain.
    packages+=(clang-format dosfstools mtools clang libclang-rt-14-dev gnuplot-nox
               gcc-arm-none-eabi libstdc++-arm-none-eabi-newlib libnewlib-arm-none-eabi)
    # The display resource tool (tools/resgen); the firmware builds from its committed output.
    packages+=(libfreetype-dev libpng-dev fonts-dejavu-core fonts-dejavu-extra)
fi

# One query for all of them (a query per package costs seconds, and the scripts call this often).
installed=" $(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
    sed -n 's/^install ok installed //p' | tr '\n' ' ' || true) "
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -qq || true
    $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
