#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the Linux host and runs
# its tests plain and under AddressSanitizer + UBSan, fuzzes each libFuzzer
# target briefly, cross-builds both Windows programs, runs the Win32
# conformance suite of the x86_64 build under Wine, and the end-to-end tests
# of the Windows programs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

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

echo "== Win32 conformance suite, Windows build under Wine"
ctest --preset mingw-x86_64

echo "== Windows program under Wine"
scripts/e2e-wine.sh build/mingw-x86_64 build/mingw-i686

echo "== zevcheck, the Windows console build under Wine"
scripts/zevcheck-wine.sh build/mingw-x86_64 build/linux
echo "== Benchmark, smallest size (proves it runs; not timed)"
scripts/bench.sh --smoke
