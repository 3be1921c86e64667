#!/usr/bin/env bash
# The Windows program in a second Wine prefix that looks like a real Japanese PC rather than a
# fresh Wine: two hundred font files registered the way Windows registers them (English names;
# a stand-in whose family is "MS PGothic"/"ＭＳ Ｐゴシック" listed as "MS Gothic & MS UI Gothic &
# MS PGothic (TrueType)", with IPAPGothic's glyphs) and a screen at 150 % (144 DPI). CTest runs it
# (tests/CMakeLists.txt) in the usual prefix's environment; the second prefix is made once, beside
# the usual one, and has a wineserver of its own while this runs.
#   fonts  a run opens only the font it draws with (the trace names every font file opened), a
#          name with an emoji at most one more, and broken registry entries are passed over
#   dpi    the Win32 tests at 144 DPI, and the saved JPEG the same as at 96 DPI
# Usage: real-pc.sh fonts|dpi SOURCE_DIR PROGRAM WIN32_TEST_PROGRAM
set -euo pipefail
mode=$1 root=$2 program=$3 tests=$4
# shellcheck source=scripts/windows-wine.sh
source "$root/scripts/windows-wine.sh"
KelvaneWineEnvironment
KelvaneJapaneseLocale
usual=$KELVANE_WINEPREFIX
real=$(dirname "$usual")/$(basename "$usual")-real-pc
fontsKey='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
picture=$root/tests/data/external/corpus/jpeg/libjpeg-turbo/testorig.jpg
scratch=$(mktemp -d)
failed=0

# Runs a command with the real-PC prefix.
InRealPc() {
    (
        export KELVANE_WINEPREFIX=$real WINEPREFIX=$real
        "$@"
    )
}

WindowsPath() {
    local path=$1
    echo "Z:${path//\//\\}"
}

Check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failed=1
    fi
}

# The fonts and the screen scale, once; a lock keeps two runs from doing it together.
PrepareRealPc() {
    (
        flock 9
        [[ -f "$real/.kelvane-real-pc" ]] && exit 0
        KelvaneWinePrefix
        local fonts=$real/drive_c/windows/Fonts reg=$scratch/real-pc.reg
        mkdir -p "$fonts"
        python3 "$root/tests/win32/stand-in-font.py" \
            /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf "$fonts/standin-msgothic.ttf"
        {
            printf 'REGEDIT4\r\n\r\n[%s]\r\n' "${fontsKey/HKLM/HKEY_LOCAL_MACHINE}"
            for n in $(seq -w 1 199); do
                ln -sf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/filler$n.ttf"
                printf '"Filler Sans %s (TrueType)"="filler%s.ttf"\r\n' "$n" "$n"
            done
            printf '"MS Gothic & MS UI Gothic & MS PGothic (TrueType)"="standin-msgothic.ttf"\r\n'
            printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:00000090\r\n'
        } >"$reg"
        wine regedit /S "$(WindowsPath "$reg")"
        wineserver -w
        touch "$real/.kelvane-real-pc"
    ) 9>"$real-fonts.lock"
}

# A headless run of the program on a copy of the picture named $2, in prefix $1; prints the trace's
# font files, one a line, each once.
FontsOfRun() {
    local prefix=$1 name=$2 folder
    folder=$(mktemp -d -p "$scratch")
    cp "$picture" "$folder/$name"
    (
        export KELVANE_WINEPREFIX=$prefix WINEPREFIX=$prefix
        KELVANE_BACKEND=headless KELVANE_CLOCK=10:15 KELVANE_ANSWERS=ok \
            KELVANE_TRACE="$(WindowsPath "$folder/trace.jsonl")" \
            wine "$program" "$(WindowsPath "$folder/$name")" >/dev/null 2>&1
    ) || echo "the program failed on $name" >&2
    cp "$folder/Tessaro(OS9) ～ ${name%.*}.jpg" "$scratch/$(basename "$prefix")-$name.out"
    grep '"event":"font"' "$folder/trace.jsonl" | sed 's/.*"path":"\(.*\)"}/\1/' | sort -u
}

SameOutput() {
    cmp -s "$scratch/$(basename "$usual")-$1.out" "$scratch/$(basename "$real")-$1.out"
}

Lines() {
    [[ -z "$1" ]] && echo 0 || printf '%s\n' "$1" | wc -l
}

AllOf() {
    local list=$1 pattern=$2
    ! printf '%s\n' "$list" | grep -qv -- "$pattern"
}

Contains() {
    printf '%s\n' "$1" | grep -q -- "$2"
}

NoneOf() {
    local list=$1 pattern=$2
    ! printf '%s\n' "$list" | grep -q -- "$pattern"
}

InRealPc PrepareRealPc
InRealPc KelvaneWineServerStart
trap 'InRealPc KelvaneWineServerStop; rm -rf "$scratch"' EXIT

case "$mode" in
fonts)
    # As prepared, whatever an earlier run that stopped half way left.
    for entry in "MS PGothic (TrueType)" "ＭＳ Ｐゴシック (TrueType)" "IPAPGothic (TrueType)"; do
        InRealPc wine reg delete "$fontsKey" /v "$entry" /f >/dev/null 2>&1 || true
    done
    InRealPc wine reg add "$fontsKey" /v "MS Gothic & MS UI Gothic & MS PGothic (TrueType)" \
        /d standin-msgothic.ttf /f >/dev/null
    opened=$(InRealPc FontsOfRun "$real" 写真.jpg)
    echo "opened: $opened"
    Check "one font file opened among two hundred" test "$(Lines "$opened")" -eq 1
    Check "the title drawn with the MS PGothic stand-in" AllOf "$opened" 'standin-msgothic\.ttf$'
    FontsOfRun "$usual" 写真.jpg >/dev/null
    Check "the same pixels as with IPAPGothic in the usual prefix" SameOutput 写真.jpg

    opened=$(InRealPc FontsOfRun "$real" 写真😀.jpg)
    echo "opened with an emoji: $opened"
    Check "an emoji opens at most one more" test "$(Lines "$opened")" -le 2
    Check "no filler font opened for the emoji" NoneOf "$opened" filler

    # Without the stand-in, and with registry entries under the wanted names that lead to no font
    # (a truncated copy, a text file, a path to nowhere): each is tried, passed over, and
    # IPAPGothic draws as in the usual prefix.
    standIn="MS Gothic & MS UI Gothic & MS PGothic (TrueType)"
    fonts=$real/drive_c/windows/Fonts
    head -c 4096 /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf >"$fonts/truncated.ttf"
    echo "not a font" >"$fonts/notafont.ttf"
    InRealPc wine reg delete "$fontsKey" /v "$standIn" /f >/dev/null
    InRealPc wine reg add "$fontsKey" /v "MS PGothic (TrueType)" /d truncated.ttf /f >/dev/null
    InRealPc wine reg add "$fontsKey" /v "ＭＳ Ｐゴシック (TrueType)" /d notafont.ttf /f >/dev/null
    InRealPc wine reg add "$fontsKey" /v "IPAPGothic (TrueType)" /d 'Z:\nowhere\gone.ttf' /f >/dev/null
    opened=$(InRealPc FontsOfRun "$real" 壊れ.jpg)
    echo "opened with broken entries: $opened"
    FontsOfRun "$usual" 壊れ.jpg >/dev/null
    Check "the truncated font was tried" Contains "$opened" truncated
    Check "broken entries are passed over: IPAPGothic draws" SameOutput 壊れ.jpg
    Check "no filler font opened beside broken entries" NoneOf "$opened" filler
    for entry in "MS PGothic (TrueType)" "ＭＳ Ｐゴシック (TrueType)" "IPAPGothic (TrueType)"; do
        InRealPc wine reg delete "$fontsKey" /v "$entry" /f >/dev/null
    done
    InRealPc wine reg add "$fontsKey" /v "$standIn" /d standin-msgothic.ttf /f >/dev/null
    ;;
dpi)
    Check "the Win32 tests at 144 DPI" InRealPc env KELVANE_TEST_DPI=144 wine "$tests" \
        --gtest_filter='Win32Dpi.*:Win32Backend.*:Win32Box.*:ProgramOnWin32.SavesTheSameFile*:-*HandsTheAddress*'
    for prefix in "$usual" "$real"; do
        folder=$(mktemp -d -p "$scratch")
        cp "$picture" "$folder/cat.jpg"
        (
            export KELVANE_WINEPREFIX=$prefix WINEPREFIX=$prefix
            KELVANE_BACKEND=win32 KELVANE_CLOCK=10:15 KELVANE_ANSWERS=ok KELVANE_ANSWER_DELAY_MS=300 \
                wine "$program" "$(WindowsPath "$folder/cat.jpg")" >/dev/null 2>&1
        ) || echo "the program failed in $prefix" >&2
        cp "$folder/Tessaro(OS9) ～ cat.jpg" "$scratch/$(basename "$prefix")-cat.jpg.out"
    done
    Check "the JPEG saved at 144 DPI is the one saved at 96" SameOutput cat.jpg
    ;;
*)
    echo "usage: $0 fonts|dpi SOURCE_DIR PROGRAM WIN32_TEST_PROGRAM" >&2
    exit 2
    ;;
esac
exit "$failed"
