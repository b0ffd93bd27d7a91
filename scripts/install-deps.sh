#!/usr/bin/env bash
# Installs what building and testing zevupdate need on Debian 12: the native
# toolchain and GoogleTest, ncurses, clang with the libFuzzer runtime,
# clang-format, shellcheck and shfmt (the checks of the C++ files and the
# scripts), the MinGW-w64 cross compilers, Wine (64-bit only), Xvfb, the
# Japanese locale and fonts, lnkinfo, python3-jsonschema (zevcheck's JSON
# and SARIF) and, through npm (Node.js and npm from Debian when there are
# none), the SARIF multitool that validates zevcheck's SARIF logs as CI
# systems read them. Safe to run again: it installs only what is missing.
#
# With --linux-only it installs only what building and running the Linux
# program needs (scripts/run-sample.sh, an install): the compiler, CMake,
# ncurses, a pager and python3 (which makes the manual pages).
set -euo pipefail

linux_packages=(
    cmake make g++
    libncurses-dev less
    python3
)
test_packages=(
    pkg-config
    libgtest-dev libgmock-dev googletest
    tmux
    clang libclang-rt-14-dev clang-format
    shellcheck shfmt
    g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 mingw-w64-tools
    g++-mingw-w64-x86-64-posix
    wine64 xvfb imagemagick
    locales fonts-ipafont-gothic fontconfig
    liblnk-utils
    libbenchmark-dev time
    python3-jsonschema bsdutils
    binutils
)

linux_only=0
if [ "${1:-}" = "--linux-only" ]; then
    linux_only=1
fi
packages=("${linux_packages[@]}")
if [ "$linux_only" = 0 ]; then
    packages+=("${test_packages[@]}")
fi

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}" < /dev/null
fi

if [ "$linux_only" = 1 ]; then
    exit 0
fi

# Wine takes its code page from the glibc locale: 932 from ja_JP.UTF-8 (without
# the generated locale it silently falls back to 1252), and 1252 from
# en_US.UTF-8 for the end-to-end lane that runs without code page 932.
for wanted in ja_JP en_US; do
    if ! locale -a 2> /dev/null | grep -qi "^$wanted\.utf8\$"; then
        echo "install-deps: generating the $wanted.UTF-8 locale"
        if grep -q "^# *$wanted.UTF-8 UTF-8" /etc/locale.gen; then
            $SUDO sed -i "s/^# *$wanted.UTF-8 UTF-8/$wanted.UTF-8 UTF-8/" /etc/locale.gen
        elif ! grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen; then
            echo "$wanted.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen > /dev/null
        fi
        $SUDO locale-gen
    fi
done

# The SARIF multitool (tests/check/schemas/validate-sarif.sh), a pinned
# version from npm. Node.js and npm come from Debian unless the machine has
# them already (from elsewhere, where Debian's would clash).
SARIF_MULTITOOL=@microsoft/sarif-multitool-linux
SARIF_MULTITOOL_VERSION=5.7.0
if ! command -v npm > /dev/null; then
    echo "install-deps: installing nodejs npm"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q nodejs npm < /dev/null
fi
# Read whole before matching: grep -q would end the pipe early, under pipefail.
installed=$(npm ls -g --depth=0 "$SARIF_MULTITOOL" 2> /dev/null || true)
if [[ $installed != *"$SARIF_MULTITOOL@$SARIF_MULTITOOL_VERSION"* ]]; then
    echo "install-deps: installing $SARIF_MULTITOOL@$SARIF_MULTITOOL_VERSION (npm)"
    $SUDO npm install -g --no-fund --no-audit "$SARIF_MULTITOOL@$SARIF_MULTITOOL_VERSION"
fi
# The package's one install script makes its program executable; newer npm
# runs no install scripts unless told to.
multitool=$(npm root -g)/$SARIF_MULTITOOL/Sarif.Multitool
[ -x "$multitool" ] || $SUDO chmod 755 "$multitool"
