#!/usr/bin/env bash
# Runs every test: installs what is missing, checks the C++ files' format
# and the shell scripts (shellcheck, shfmt), builds the Linux host and runs
# its tests plain and under AddressSanitizer + UBSan, fuzzes each libFuzzer
# target briefly, cross-builds both Windows programs, builds the packages
# (scripts/package.sh) and checks them and NOTICE, runs the Win32
# conformance suite of the x86_64 build under Wine, the end-to-end tests of
# both programs under Wine (the i686 one as unpacked from the zip, in a chroot
# with 32-bit Wine and qemu-i386, see scripts/wow64-env.sh) and of the script
# checker's Windows build (ctest --preset e2e), and the benchmark at its
# smallest size (with the terminal face).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The 32-bit Wine environment downloads and unpacks while the builds compile.
mkdir -p build
scripts/wow64-env.sh > build/wow64-env.log 2>&1 &
WOW64_ENV=$!

echo "== Format (.clang-format)"
scripts/check-format.sh

echo "== Shell scripts (shellcheck, shfmt)"
scripts/check-scripts.sh

echo "== Linux host"
cmake --preset linux
cmake --build --preset linux
ctest --preset linux

echo "== Linux host, AddressSanitizer + UBSan"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

echo "== Fuzz smoke (clang, libFuzzer, AddressSanitizer + UBSan)"
cmake --preset fuzz
cmake --build --preset fuzz --target fuzz_targets
ctest --preset fuzz -R '^(fuzz_.*_corpus|cp932_literals_agree)$'
scripts/fuzz.sh --seconds 25

echo "== Windows, i686 (the shipped program) and x86_64"
cmake --preset mingw-i686
cmake --build --preset mingw-i686
cmake --preset mingw-x86_64
cmake --build --preset mingw-x86_64

echo "== Packages (scripts/package.sh) and NOTICE against the link maps"
scripts/package.sh --no-build
ctest --preset package

echo "== Win32 conformance suite, Windows build under Wine"
cmake --preset conformance-wine
cmake --build --preset conformance-wine
ctest --preset conformance-wine

echo "== 32-bit Wine environment"
if ! wait "$WOW64_ENV"; then
    cat build/wow64-env.log
    exit 1
fi
grep '^wow64-env' build/wow64-env.log || true

echo "== Windows programs under Wine: x86_64, i686 (the one unpacked from the zip), zevcheck"
ZEV_E2E_PACKAGED=1 ctest --preset e2e

echo "== Benchmark, smallest size (proves it runs; not timed)"
scripts/bench.sh --smoke --terminal
