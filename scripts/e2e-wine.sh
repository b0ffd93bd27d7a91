#!/usr/bin/env bash
# End-to-end tests of the Windows build under Wine.
#
#   scripts/e2e-wine.sh [RUN_BUILD [OTHER_BUILD...]]
#
# RUN_BUILD (default build/mingw-x86_64) is a MinGW build folder holding
# src/zevupdate.exe, src/zevupdate.res and tests/e2e/automate.exe: its program
# is run through the scenarios below. Every build named (default also
# build/mingw-i686) has its program's resources compared byte for byte with
# the zevupdate.res that the resource test checks.
#
# Each scenario copies zevupdate.exe into a fresh updater folder beside its
# UPDATE file, as it ships, and lets tests/e2e/automate.exe read and click the
# dialog. Texts are compared as code page 932 bytes.
#
# Environment: ZEV_E2E_SCREENSHOT=FILE also saves the dialog's screenshot
# there (the repository keeps one as docs/screenshot.png); ZEV_E2E_KEEP=1
# keeps the temporary folder (Wine prefix, outputs) for a look afterwards.
#
# Exit status 0 when every scenario passed, 1 otherwise (a missing tool is a
# failure, never a skip). The last line reads "N passed, N failed".

set -u
set -o pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
    BUILDS=("$@")
else
    BUILDS=("$ROOT/build/mingw-x86_64" "$ROOT/build/mingw-i686")
fi
RUN_BUILD=${BUILDS[0]}

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

PASSED=0
FAILED=0
FAILED_NAMES=()
SCENARIO=""
SCENARIO_OK=1

summary_and_exit() {
    echo "$PASSED passed, $FAILED failed"
    [ "$FAILED" -eq 0 ] && [ "$PASSED" -gt 0 ]
    exit $?
}

fatal() {
    echo "e2e: $*" >&2
    FAILED=$((FAILED + 1))
    summary_and_exit
}

# ---------------------------------------------------------------- tools

for tool in "$WINE" "$WINESERVER"; do
    [ -x "$tool" ] || fatal "missing $tool (Debian package wine64)"
done
for tool in Xvfb:xvfb lnkinfo:liblnk-utils iconv:libc-bin import:imagemagick identify:imagemagick \
    od:coreutils; do
    command -v "${tool%%:*}" > /dev/null || fatal "missing ${tool%%:*} (Debian package ${tool#*:})"
done
[[ $'\n'$(locale -a 2> /dev/null)$'\n' == *$'\n'ja_JP.utf8$'\n'* ]] || fatal "the locale ja_JP.UTF-8 is not generated (locales, locale-gen)"
[[ $(fc-list 2> /dev/null) == *IPAPGothic* ]] || fatal "font IPAPGothic missing (fonts-ipafont-gothic)"

for i in "${!BUILDS[@]}"; do
    build=${BUILDS[$i]}
    for f in src/zevupdate.exe src/zevupdate.res; do
        [ -f "$build/$f" ] || fatal "missing $build/$f: build it first (cmake --preset ...; cmake --build ...)"
    done
    BUILDS[$i]=$(cd "$build" && pwd)
done
RUN_BUILD=${BUILDS[0]}
AUTOMATE_EXE=$RUN_BUILD/tests/e2e/automate.exe
[ -f "$AUTOMATE_EXE" ] || fatal "missing $AUTOMATE_EXE"

# ---------------------------------------------------------------- environment

TMP=$(mktemp -d /tmp/zev-e2e.XXXXXX)
XVFB_PID=""
cleanup() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k > /dev/null 2>&1 || true
    fi
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
    if [ "${ZEV_E2E_KEEP:-0}" = 1 ]; then
        echo "e2e: kept $TMP"
    else
        rm -rf "$TMP"
    fi
}
trap cleanup EXIT

export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEPREFIX=$TMP/prefix
export WINEDEBUG=-all
# No Mono or Gecko installers, and no desktop menu entries for our .LNK files.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

# Xvfb on a free display: it writes the display number to fd 3 when ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$TMP/display" 2> "$TMP/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$TMP/display" ] && break
    sleep 0.1
done
[ -s "$TMP/display" ] || fatal "Xvfb did not start: $(cat "$TMP/xvfb.log")"
export DISPLAY=:$(tr -d '\n' < "$TMP/display")
SCREEN_W=1024
SCREEN_H=768

echo "e2e: Wine prefix $WINEPREFIX, display $DISPLAY"
"$WINE" wineboot --init > "$TMP/wineboot.log" 2>&1 || fatal "wineboot failed: $(cat "$TMP/wineboot.log")"
"$WINESERVER" -w
# One wineserver for the whole run, so that each start is quick.
"$WINESERVER" -p

DRIVE_C=$WINEPREFIX/drive_c
OPENED_UNIX=$DRIVE_C/readme-opened.txt

# No window manager under Xvfb: Managed=N lets Wine draw the frames and end
# processes without delay. The dialog font maps to the IPA font. A .txt
# association opens readme.txt by writing its path to C:\readme-opened.txt.
{
    printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE << 'EOF'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"

[HKEY_CLASSES_ROOT\.txt]
@="txtfile"

[HKEY_CLASSES_ROOT\txtfile\shell\open\command]
@="C:\\windows\\system32\\cmd.exe /c echo %1> C:\\readme-opened.txt"
EOF
} > "$TMP/settings.reg"
"$WINE" reg import 'Z:'"$(echo "$TMP/settings.reg" | tr / '\\')" > /dev/null 2>&1 || fatal "reg import failed"

cp "$AUTOMATE_EXE" "$DRIVE_C/automate.exe"

# ---------------------------------------------------------------- helpers

# Code page 932 hex of a UTF-8 text, as automate prints it ("-" when empty).
hex() {
    local h
    h=$(printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -tx1 -v | tr -d ' \n')
    [ -n "$h" ] && echo "$h" || echo -
}

# Readable form of automate's hex, for failure messages.
unhex() {
    [ "$1" = - ] && return
    printf '%b' "$(printf '%s' "$1" | sed 's/../\\x&/g')" | iconv -f CP932 -t UTF-8 2> /dev/null |
        perl -0777 -pe 's/\r/\\r/g; s/\n/\\n/g; s/\t/\\t/g'
}

begin() { # id description
    SCENARIO=$1
    SCENARIO_OK=1
    echo "--- $1: $2"
}

fail() {
    SCENARIO_OK=0
    echo "  FAIL: $*"
}

end() {
    if [ "$SCENARIO_OK" = 1 ]; then
        PASSED=$((PASSED + 1))
        echo "  ok"
    else
        FAILED=$((FAILED + 1))
        FAILED_NAMES+=("$SCENARIO")
    fi
}

# A fresh updater folder C:\e2e\NAME holding zevupdate.exe.
UPDATER_UNIX=""
UPDATER_WIN=""
new_updater() {
    UPDATER_UNIX=$DRIVE_C/e2e/$1
    UPDATER_WIN='C:\e2e\'$1
    rm -rf "$UPDATER_UNIX"
    mkdir -p "$UPDATER_UNIX"
    cp "$RUN_BUILD/src/zevupdate.exe" "$UPDATER_UNIX/"
}

# The UPDATE script from stdin (UTF-8, one line each), as code page 932 with CR LF.
write_update() {
    iconv -f UTF-8 -t CP932 | sed 's/$/\r/' > "$UPDATER_UNIX/UPDATE"
}

reg_set_program() {
    "$WINE" reg add "HKCU\\$1" /v ExecuteProgram /t REG_SZ /d "$2" /f > /dev/null 2>&1 ||
        fail "cannot set HKCU\\$1"
}

reg_key_exists() {
    "$WINE" reg query "HKCU\\$1" > /dev/null 2>&1
}

# Runs automate with the given commands; its output lands in $OUT.
OUT=""
automate() {
    OUT=$TMP/$SCENARIO.out
    (cd "$DRIVE_C" && timeout 180 "$WINE" 'C:\automate.exe' "$@") > "$OUT" 2> "$TMP/$SCENARIO.err"
    local rc=$?
    if [ $rc -ne 0 ]; then
        fail "automate ended with $rc: $(grep '^error' "$OUT")"
    fi
    return $rc
}

# Like automate, in the background, for scenarios that act while it holds the
# dialog open (hold FILE); wait_hold waits for the hold, release lets it go on.
AUTOMATE_PID=""
automate_background() {
    OUT=$TMP/$SCENARIO.out
    (cd "$DRIVE_C" && timeout 180 "$WINE" 'C:\automate.exe' "$@") > "$OUT" 2> "$TMP/$SCENARIO.err" &
    AUTOMATE_PID=$!
}
wait_hold() {
    for _ in $(seq 600); do
        [ -s "$1" ] && return 0
        kill -0 "$AUTOMATE_PID" 2> /dev/null || break
        sleep 0.1
    done
    fail "automate did not reach its hold: $(grep '^error' "$OUT")"
    return 1
}
automate_wait() {
    wait "$AUTOMATE_PID"
    local rc=$?
    [ $rc -eq 0 ] || fail "automate ended with $rc: $(grep '^error' "$OUT")"
}

# The value that automate printed after KEY ("text 1002", "focus", "exit"...);
# the last such line counts.
seen() {
    grep "^$1 " "$OUT" | tail -n 1 | cut -d' ' -f$(($(echo "$1" | wc -w) + 1))-
}

expect_value() { # what key expected
    local got
    got=$(seen "$2")
    [ "$got" = "$3" ] || fail "$1: got '$got', expected '$3'"
}

expect_text() { # what id utf8
    local got want
    got=$(seen "text $2")
    want=$(hex "$3")
    [ "$got" = "$want" ] || fail "$1: got \"$(unhex "$got")\", expected \"$(unhex "$want")\""
}

expect_file() { # what path [content]
    if [ ! -f "$2" ]; then
        fail "$1: $2 is missing"
    elif [ $# -ge 3 ] && [ "$(cat "$2")" != "$3" ]; then
        fail "$1: $2 holds '$(cat "$2")', expected '$3'"
    fi
}

expect_no_file() { [ ! -e "$2" ] || fail "$1: $2 should not exist"; }

# The dialog is centred on the screen (template position 0, 0, no owner).
expect_centred() { # what
    local l t r b
    read -r l t r b <<< "$(seen rect)"
    if [ -z "${b:-}" ]; then
        fail "$1: no window rectangle"
        return
    fi
    local dx=$(((l + r) - SCREEN_W)) dy=$(((t + b) - SCREEN_H))
    [ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] || fail "$1: window at $l,$t-$r,$b is not centred"
}

STATUS_DONE=$(hex "アップデートを終了しました。")
STATUS_FAILED=$(hex "アップデートに失敗しました。")
CR=$'\r'
LF=$'\n'
TAB=$'\t'

# ---------------------------------------------------------------- scenarios

scenario_resources() {
    begin resources "each program holds exactly the tested zevupdate.res"
    local build
    for build in "${BUILDS[@]}"; do
        local exe res
        exe='Z:'$(echo "$build/src/zevupdate.exe" | tr / '\\')
        res='Z:'$(echo "$build/src/zevupdate.res" | tr / '\\')
        if automate resources "$exe" "$res" version "$exe"; then
            expect_value "resources of $build" resources 7
        fi
    done
    # Every build links the same resources.
    for build in "${BUILDS[@]}"; do
        cmp -s "$build/src/zevupdate.res" "$RUN_BUILD/src/zevupdate.res" ||
            fail "$build/src/zevupdate.res differs from $RUN_BUILD/src/zevupdate.res"
    done
    # The version API reads the block (of the last build checked).
    expect_value "file version" version "1.0.0.1 type 1 os 4"
    expect_value "translation" translation "0411 04b0"
    expect_value "FileVersion" "string FileVersion" "$(hex "1, 0, 0, 1")"
    expect_value "ProductName" "string ProductName" "$(hex zevupdate)"
    expect_value "OriginalFilename" "string OriginalFilename" "$(hex zevupdate.exe)"
    end
}

scenario_worked_example() {
    begin example "overview, status, focus, keys"
    new_updater example
    write_update << 'EOF'
; update script for the sample tools
RM old.txt
REG Software\Sample\PhotoTool "Photo Tool" "Image viewer,Version 2.0 to 2.1"
RM *.bak
MKDIR plugins
CP files\phototool.exe ""
cp files\plugins\*.dll plugins\

NOTE lines like this one add nothing
SHORTCUT phototool.exe "" "Photo Tool"
REG Software\Sample\TextPad TextPad Editor,Version_1.5
CP files\textpad.exe ""
EOF
    reg_set_program 'Software\Sample\PhotoTool' 'C:\Apps\PhotoTool\phototool.exe'
    reg_key_exists 'Software\Sample\TextPad' && fail "TextPad's key exists before the start"

    local hold=$TMP/hold-example
    rm -f "$hold"
    automate_background start "$UPDATER_WIN" wait "ZEV update" windows controls text 1001 focus rect \
        hold "Z:$(echo "$hold" | tr / '\\')" click 2 exit
    if wait_hold "$hold"; then
        take_screenshot "$hold"
        rm -f "$hold"
    fi
    automate_wait

    expect_text "overview" 1001 "○ Photo Tool$CR$LF${TAB}Image viewer$CR$LF${TAB}Version 2.0 to 2.1$CR$LF$CR$LF× TextPad$CR$LF${TAB}Editor$CR$LF${TAB}Version_1.5$CR$LF"
    expect_value "status" "control 1002 Static 1 1" "$(hex "アップデート対象ソフトが 1 本インストールされています。")"
    expect_value "focus" focus 1
    expect_value "run button" "control 1 Button" "1 1 $(hex "アップデート実行")"
    expect_value "exit button" "control 2 Button" "1 1 $(hex "終了")"
    expect_value "README button without a readme" "control 1003 Button" "0 1 $(hex README)"
    [ "$(grep -c '^control ' "$OUT")" = 5 ] || fail "the dialog should have 5 controls"
    [ "$(grep -c '^window ' "$OUT")" = 2 ] || fail "one top-level window expected: $(grep '^window ' "$OUT")"
    expect_centred "main dialog"
    expect_value "exit code without a run" exit 0
    reg_key_exists 'Software\Sample\TextPad' || fail "TextPad's key was not created"
    # Detection only reads: the created key stays empty.
    "$WINE" reg query 'HKCU\Software\Sample\TextPad' /v ExecuteProgram > /dev/null 2>&1 &&
        fail "TextPad's key has an ExecuteProgram value"
    end
}

SCREENSHOT=$TMP/screenshot.png
take_screenshot() { # hold-file
    local l t r b
    read -r l t r b < "$1"
    if ! import -display "$DISPLAY" -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$SCREENSHOT" \
        2> "$TMP/import.log"; then
        fail "screenshot: $(cat "$TMP/import.log")"
        return
    fi
    local size colours
    size=$(identify -format '%wx%h' "$SCREENSHOT")
    colours=$(identify -format '%k' "$SCREENSHOT")
    [ "$size" = "$((r - l))x$((b - t))" ] || fail "screenshot is $size"
    # Text, frame, icon and buttons: a blank or black capture has a handful of colours.
    [ "$colours" -ge 16 ] || fail "screenshot has only $colours colours"
    if [ -n "${ZEV_E2E_SCREENSHOT:-}" ]; then
        cp "$SCREENSHOT" "$ZEV_E2E_SCREENSHOT"
    fi
}

scenario_successful_run() {
    begin run "RM, MKDIR, CP with a wildcard, SHORTCUT"
    new_updater run
    write_update << 'EOF'
REG Software\E2E\RunTool "Run Tool" "e2e run"
RM *.bak
MKDIR plugins
CP files\plugins\*.dll plugins\
CP files\tool.exe ""
SHORTCUT tool.exe "--start now" "ランツール"
EOF
    local app=$DRIVE_C/apps/runtool
    rm -rf "$app"
    mkdir -p "$app" "$UPDATER_UNIX/files/plugins"
    echo old > "$app/tool.exe"
    echo a > "$app/a.bak"
    echo b > "$app/b.bak"
    echo keep > "$app/keep.txt"
    echo new > "$UPDATER_UNIX/files/tool.exe"
    echo one > "$UPDATER_UNIX/files/plugins/one.dll"
    echo two > "$UPDATER_UNIX/files/plugins/two.dll"
    echo text > "$UPDATER_UNIX/files/plugins/notes.txt"
    reg_set_program 'Software\E2E\RunTool' 'C:\apps\runtool\tool.exe'
    local programs
    programs=$(find "$DRIVE_C/users" -type d -path '*Start Menu/Programs' | head -n 1)
    [ -n "$programs" ] || fail "no Start Menu Programs folder in the prefix"
    rm -f "$programs/ランツール.LNK"

    automate start "$UPDATER_WIN" wait "ZEV update" click 1 waittext 1002 "$STATUS_DONE,$STATUS_FAILED" \
        text 1001 enabled 1 enabled 2 enabled 1003 click 2 exit
    expect_value "status" "text 1002" "$STATUS_DONE"
    local u='C:\e2e\run\' a='C:\apps\runtool\'
    expect_text "log as shown (the SHORTCUT line follows no refresh)" 1001 \
        "アップデートの開始$CR$LF$CR$LF<< Run Tool >>$CR$LF${a}a.bak を削除$CR$LF${a}b.bak を削除$CR$LF\
ディレクトリ ${a}plugins を作成$CR$LF\
${u}files\\plugins\\one.dll を ${a}plugins\\one.dll としてコピー$CR$LF\
${u}files\\plugins\\two.dll を ${a}plugins\\two.dll としてコピー$CR$LF\
${u}files\\tool.exe を ${a}tool.exe としてコピー$CR$LF"
    expect_value "run button after success" "enabled 1" 0
    expect_value "exit button after the run" "enabled 2" 1
    expect_value "README button" "enabled 1003" 0
    expect_value "exit code after success" exit 0

    expect_no_file "RM" "$app/a.bak"
    expect_no_file "RM" "$app/b.bak"
    expect_file "RM left other files" "$app/keep.txt" keep
    [ -d "$app/plugins" ] || fail "MKDIR: $app/plugins is missing"
    expect_file "CP wildcard" "$app/plugins/one.dll" one
    expect_file "CP wildcard" "$app/plugins/two.dll" two
    expect_no_file "CP wildcard" "$app/plugins/notes.txt"
    expect_file "CP over the old file" "$app/tool.exe" new

    local lnk="$programs/ランツール.LNK"
    if [ ! -f "$lnk" ]; then
        fail "SHORTCUT: $lnk is missing (found: $(ls "$programs"))"
    else
        lnkinfo "$lnk" > "$TMP/lnkinfo.txt" 2>&1 || fail "lnkinfo cannot read the link: $(cat "$TMP/lnkinfo.txt")"
        grep -Eq 'Local path[[:space:]]*: C:\\apps\\runtool\\tool\.exe$' "$TMP/lnkinfo.txt" ||
            fail "link target: $(grep -i path "$TMP/lnkinfo.txt")"
        grep -Eq 'Command line arguments[[:space:]]*: --start now$' "$TMP/lnkinfo.txt" ||
            fail "link arguments: $(grep -i argument "$TMP/lnkinfo.txt")"
    fi
    end
}

scenario_failing_run() {
    begin fail "stops at the first failure, then a second run"
    new_updater fail
    write_update << 'EOF'
REG Software\E2E\FailTool "Fail Tool" "e2e fail"
CP files\tool.exe ""
CP files\missing.dll ""
CP files\tool.exe copy2.exe
EOF
    local app=$DRIVE_C/apps/failtool
    rm -rf "$app"
    mkdir -p "$app" "$UPDATER_UNIX/files"
    echo old > "$app/tool.exe"
    echo new > "$UPDATER_UNIX/files/tool.exe"
    reg_set_program 'Software\E2E\FailTool' 'C:\apps\failtool\tool.exe'

    local hold=$TMP/hold-fail
    rm -f "$hold"
    automate_background start "$UPDATER_WIN" wait "ZEV update" click 1 \
        waittext 1002 "$STATUS_DONE,$STATUS_FAILED" text 1001 enabled 1 enabled 2 \
        hold "Z:$(echo "$hold" | tr / '\\')" \
        click 1 waittext 1002 "$STATUS_DONE,$STATUS_FAILED" enabled 1 click 2 exit
    if wait_hold "$hold"; then
        # What the first run found: the copy before the failure, none after it.
        expect_file "first CP" "$app/tool.exe" new
        expect_no_file "nothing after the failure" "$app/copy2.exe"
        echo dll > "$UPDATER_UNIX/files/missing.dll"
        rm -f "$hold"
    fi
    automate_wait
    local u='C:\e2e\fail\' a='C:\apps\failtool\'
    [ "$(grep '^text 1002' "$OUT" | head -n 1 | cut -d' ' -f3)" = "$STATUS_FAILED" ] ||
        fail "first run: status is not the failure text"
    expect_text "log ends with the failure marker" 1001 \
        "アップデートの開始$CR$LF$CR$LF<< Fail Tool >>$CR$LF${u}files\\tool.exe を ${a}tool.exe としてコピー$CR$LF\
${u}files\\missing.dll をコピー$CR$LF→ 失敗"
    [ "$(grep '^enabled 1 ' "$OUT" | head -n 1)" = "enabled 1 1" ] || fail "run button not enabled after the failure"
    [ "$(grep '^enabled 2 ' "$OUT" | head -n 1)" = "enabled 2 1" ] || fail "exit button not enabled after the failure"
    expect_value "second run succeeds" "text 1002" "$STATUS_DONE"
    expect_value "run button after the second run" "enabled 1" 0
    expect_file "second run" "$app/missing.dll" dll
    expect_file "second run" "$app/copy2.exetool.exe" new
    expect_value "exit code after a successful last run" exit 0
    end
}

scenario_failed_last_run_exit() {
    begin failexit "exit status after a failed last run"
    new_updater failexit
    write_update << 'EOF'
REG Software\E2E\FailExit "Fail Exit" "e2e"
CP files\missing.dll ""
EOF
    mkdir -p "$DRIVE_C/apps/failexit"
    reg_set_program 'Software\E2E\FailExit' 'C:\apps\failexit\tool.exe'
    automate start "$UPDATER_WIN" wait "ZEV update" click 1 waittext 1002 "$STATUS_DONE,$STATUS_FAILED" click 2 exit
    expect_value "status" "text 1002" "$STATUS_FAILED"
    expect_value "exit code after a failed run" exit 1
    end
}

scenario_missing_script() {
    begin noscript "the error dialog, then exit code 0"
    new_updater noscript
    automate start "$UPDATER_WIN" wait error windows controls rect click 1 exit
    expect_value "only the error window is shown" window "$(hex error)"
    [ "$(grep -c '^window ' "$OUT")" = 2 ] || fail "windows shown: $(grep '^window ' "$OUT")"
    expect_value "OK button" "control 1 Button" "1 1 $(hex OK)"
    expect_value "message" "control 65535 Static" "1 1 $(hex "設定ファイルが見つかりません。")"
    [ "$(grep -c '^control ' "$OUT")" = 2 ] || fail "the error dialog should have 2 controls"
    expect_centred "error dialog"
    expect_value "exit code" exit 0
    end
}

scenario_dll_search() {
    begin dllsearch "DLLs are searched in the system folder only, from the start"
    new_updater dllsearch
    # The relay trace of the updater (and of automate) lands in automate's stderr.
    WINEDEBUG=+relay automate start "$UPDATER_WIN" wait error click 1 exit
    local err=$TMP/$SCENARIO.err
    grep -q 'Call KERNEL32.SetDefaultDllDirectories(00000800)' "$err" ||
        fail "SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) was not called"
    expect_value "exit code" exit 0
    end
}

scenario_nothing_installed() {
    begin none "run button disabled, focus on exit"
    new_updater none
    write_update << 'EOF'
REG Software\E2E\NotThere "Not There" "absent,tool"
CP files\tool.exe ""
EOF
    "$WINE" reg delete 'HKCU\Software\E2E\NotThere' /f > /dev/null 2>&1
    automate start "$UPDATER_WIN" wait "ZEV update" text 1001 text 1002 enabled 1 enabled 2 focus click 2 exit
    expect_text "overview" 1001 "× Not There$CR$LF${TAB}absent$CR$LF${TAB}tool$CR$LF"
    expect_text "status" 1002 "アップデート対象ソフトがインストールされていません。"
    expect_value "run button" "enabled 1" 0
    expect_value "exit button" "enabled 2" 1
    expect_value "focus" focus 2
    expect_value "exit code" exit 0
    end
}

scenario_readme() {
    begin readme "enabled with readme.txt, opens it through the shell"
    new_updater readme
    write_update << 'EOF'
REG Software\E2E\ReadmeTool "Readme Tool" "e2e"
EOF
    echo "read me" > "$UPDATER_UNIX/readme.txt"
    rm -f "$OPENED_UNIX"
    automate start "$UPDATER_WIN" wait "ZEV update" enabled 1003 click 1003 click 2 exit
    expect_value "README button" "enabled 1003" 1
    for _ in $(seq 100); do
        [ -s "$OPENED_UNIX" ] && break
        sleep 0.1
    done
    if [ ! -s "$OPENED_UNIX" ]; then
        fail "the shell did not open readme.txt"
    else
        local opened
        opened=$(tr -d '\r\n' < "$OPENED_UNIX" | sed 's/ *$//')
        [ "$opened" = 'C:\e2e\readme\readme.txt' ] || fail "the shell opened '$opened'"
    fi
    expect_value "exit code" exit 0
    end
}

scenario_resources
scenario_worked_example
scenario_successful_run
scenario_failing_run
scenario_failed_last_run_exit
scenario_missing_script
scenario_dll_search
scenario_nothing_installed
scenario_readme

if [ "$FAILED" -gt 0 ]; then
    echo "failed: ${FAILED_NAMES[*]}"
fi
summary_and_exit
