#!/usr/bin/env bash
# Sets up what running the 32-bit Windows program needs on a kernel that runs
# no 32-bit code: a Debian bookworm chroot holding wine64 + wine32:i386 (the
# classic WoW64 pair), and qemu user-mode emulation that starts every i386 ELF
# through a binfmt_misc entry with the F flag (the interpreter is opened at
# registration, so it works inside the chroot too).
#
#   scripts/wow64-env.sh            sets up (idempotent), prints the chroot's path last
#   scripts/wow64-env.sh --check    exits 0 when everything is set up, else says what is not
#
# The chroot is cached in $ZEV_WOW64_ROOT (default /var/cache/zevupdate/wow64-chroot)
# with a stamp file; delete the folder to build it afresh. Needs root (or sudo)
# and the network the first time.
#
# qemu comes from bookworm-backports: bookworm's qemu 7.2 treats
# MAP_FIXED_NOREPLACE as a hint, which turns Wine's address-space reservation
# into tens of thousands of mmap/munmap calls (minutes per process start).
set -euo pipefail

ROOT=${ZEV_WOW64_ROOT:-/var/cache/zevupdate/wow64-chroot}
STAMP=$ROOT/.zev-wow64-ready
# Bump when the chroot's package set changes.
STAMP_VERSION=1
CHROOT_PACKAGES=(wine64 wine32:i386 locales fonts-ipafont-gothic fontconfig)
BINFMT=/proc/sys/fs/binfmt_misc
BINFMT_NAME=qemu-i386
QEMU=/usr/bin/qemu-i386-static
# i386 ELF executables and shared objects (e_machine 3).
I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

say() { echo "wow64-env: $*" >&2; }
die() {
    say "cannot set up the 32-bit Wine environment: $*"
    exit 1
}

STEP_START=0
step() {
    STEP_START=$(date +%s)
    say "$*"
}
step_done() { say "  done in $(($(date +%s) - STEP_START)) s"; }

# The Debian mirror apt already uses here, so that the chroot comes from the same place.
mirror() {
    local uri
    uri=$(grep -hs -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.list 2> /dev/null |
        grep -E '/debian/?( |$)' | grep -v security | head -n 1 |
        sed -E 's/^URIs: *//; s/^deb (\[[^]]*\] )?//; s/ .*//') || true
    echo "${uri:-http://deb.debian.org/debian}"
}

qemu_ok() {
    [ -x "$QEMU" ] || return 1
    local major
    major=$("$QEMU" --version | sed -nE '1s/.*version ([0-9]+)\..*/\1/p')
    [ -n "$major" ] && [ "$major" -ge 8 ]
}

binfmt_ok() {
    [ -f "$BINFMT/$BINFMT_NAME" ] || return 1
    grep -qx enabled "$BINFMT/$BINFMT_NAME" && grep -q '^flags:.*F' "$BINFMT/$BINFMT_NAME" &&
        grep -q "^interpreter $QEMU\$" "$BINFMT/$BINFMT_NAME"
}

chroot_ok() {
    [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$STAMP_VERSION" ]
}

# Wine takes its code page from the glibc locale: 932 from ja_JP.UTF-8, and
# 1252 from en_US.UTF-8 for the lane that runs the program without code page 932.
CHROOT_LOCALES=(ja_JP en_US)
locales_ok() {
    local have name
    have=$($SUDO chroot "$ROOT" locale -a 2> /dev/null) || return 1
    for name in "${CHROOT_LOCALES[@]}"; do
        grep -qix "$name.utf8" <<< "$have" || return 1
    done
}

if [ "${1:-}" = --check ]; then
    qemu_ok || die "$QEMU (qemu >= 8) is missing: run scripts/wow64-env.sh"
    binfmt_ok || die "no binfmt_misc entry $BINFMT_NAME with the F flag: run scripts/wow64-env.sh"
    chroot_ok || die "no ready chroot in $ROOT: run scripts/wow64-env.sh"
    locales_ok || die "the chroot in $ROOT lacks a locale of ${CHROOT_LOCALES[*]}: run scripts/wow64-env.sh"
    echo "$ROOT"
    exit 0
fi

# ---------------------------------------------------------------- host: qemu from backports

if ! qemu_ok || ! command -v debootstrap > /dev/null; then
    step "installing debootstrap and qemu-user-static from bookworm-backports"
    list=/etc/apt/sources.list.d/zevupdate-backports.list
    if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        echo "deb $(mirror) bookworm-backports main" | $SUDO tee "$list" > /dev/null
    fi
    $SUDO apt-get update -q || die "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q debootstrap < /dev/null ||
        die "cannot install debootstrap"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q -t bookworm-backports \
        --no-install-recommends qemu-user-static < /dev/null || die "cannot install qemu-user-static from bookworm-backports"
    qemu_ok || die "$QEMU is not qemu 8 or later: $("$QEMU" --version | head -n 1)"
    step_done
fi

# ---------------------------------------------------------------- host: binfmt_misc

if ! binfmt_ok; then
    step "registering $QEMU for i386 ELF in binfmt_misc (flag F)"
    if [ ! -e "$BINFMT/register" ]; then
        $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT" 2> /dev/null ||
            die "binfmt_misc is not mounted on $BINFMT and cannot be mounted (a container without it?)"
    fi
    # An entry of the same name without F (e.g. from the qemu package) is replaced.
    if [ -f "$BINFMT/$BINFMT_NAME" ]; then
        echo -1 | $SUDO tee "$BINFMT/$BINFMT_NAME" > /dev/null || die "cannot remove the old $BINFMT_NAME entry"
    fi
    printf ':%s:M::%s:%s:%s:F\n' "$BINFMT_NAME" "$I386_MAGIC" "$I386_MASK" "$QEMU" |
        $SUDO tee "$BINFMT/register" > /dev/null || die "cannot register $BINFMT_NAME in $BINFMT"
    binfmt_ok || die "the $BINFMT_NAME entry did not take: $(cat "$BINFMT/$BINFMT_NAME" 2> /dev/null)"
    step_done
fi

# ---------------------------------------------------------------- the chroot

# Processes in the chroot see /proc, /dev and /dev/pts only inside a private
# mount namespace (wow64-run below), so nothing stays mounted in the cache.
in_root() {
    # The inner script's $1 and $r are its own: single quotes on purpose.
    # shellcheck disable=SC2016
    $SUDO unshare --mount --propagation private sh -c '
        r=$1; shift
        mount -t proc proc "$r/proc" && mount --rbind /dev "$r/dev" || exit 1
        exec chroot "$r" "$@"' sh "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive "$@"
}

write_locale_gen() {
    local name
    for name in "${CHROOT_LOCALES[@]}"; do
        echo "$name.UTF-8 UTF-8"
    done | $SUDO tee "$ROOT/etc/locale.gen" > /dev/null
}

if ! chroot_ok; then
    $SUDO mkdir -p "$ROOT"
    if [ ! -x "$ROOT/usr/bin/apt-get" ] || [ ! -f "$ROOT/.zev-debootstrap-done" ]; then
        step "debootstrap bookworm (minbase) into $ROOT from $(mirror)"
        $SUDO rm -rf --one-file-system "$ROOT"
        $SUDO mkdir -p "$ROOT"
        $SUDO debootstrap --variant=minbase bookworm "$ROOT" "$(mirror)" > /tmp/zev-debootstrap.log 2>&1 ||
            die "debootstrap failed: $(tail -n 5 /tmp/zev-debootstrap.log)"
        $SUDO touch "$ROOT/.zev-debootstrap-done"
        step_done
    fi

    step "installing ${CHROOT_PACKAGES[*]} in the chroot"
    in_root dpkg --add-architecture i386
    in_root apt-get update -q || die "apt-get update in the chroot failed"
    write_locale_gen
    in_root apt-get install -y -q --no-install-recommends "${CHROOT_PACKAGES[@]}" < /dev/null ||
        die "installing ${CHROOT_PACKAGES[*]} in the chroot failed"
    in_root locale-gen || die "locale-gen in the chroot failed"
    in_root apt-get clean
    echo "$STAMP_VERSION" | $SUDO tee "$STAMP" > /dev/null
    step_done
fi

# A chroot made before it had every locale gets the missing ones.
if ! locales_ok; then
    step "generating the locales ${CHROOT_LOCALES[*]} in the chroot"
    write_locale_gen
    in_root locale-gen || die "locale-gen in the chroot failed"
    locales_ok || die "the chroot still lacks a locale of ${CHROOT_LOCALES[*]}"
    step_done
fi

echo "$ROOT"
