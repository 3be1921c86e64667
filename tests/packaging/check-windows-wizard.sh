#!/usr/bin/env bash
# Goes through the Windows setup and uninstall wizards under Wine as a user clicking the default
# button would, at 100 %, 150 % and 200 % (96, 144 and 192 DPI), in a Wine prefix and HOME of their
# own that are removed afterwards. On every page every button, check box and label must show its
# whole text and no two buttons may overlap (tests/packaging/dialog-fit.cpp, which measures in the
# installer's font, ＭＳ Ｐゴシック 9 point, as its Japanese language file names it).
# Usage: tests/packaging/check-windows-wizard.sh kelvane-VERSION-win64-setup.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
setup=$(realpath "$1")
work=$(mktemp -d)
export KELVANE_WINEPREFIX=$work/prefix KELVANE_WINE_HOME=$work/home
# shellcheck source=scripts/windows-wine.sh
source "$root/scripts/windows-wine.sh"
# shellcheck source=tests/packaging/check-support.sh
source "$here/check-support.sh"
KelvaneWineEnvironment
KelvaneJapaneseLocale
trap 'KelvaneWineServerStop; rm -rf "$work"' EXIT
x86_64-w64-mingw32-g++-posix -O1 -municode -static -I "$root" -o "$work/dialog-fit.exe" "$here/dialog-fit.cpp" \
    -lgdi32
KelvaneWinePrefix
KelvaneWineServerStart

# Walk WIZARD_PROGRAM: runs it and the probe beside it; prints the probe's report.
Walk() {
    local report=$work/report status=0
    wine "$1" </dev/null >/dev/null 2>&1 &
    local wizard=$!
    wine "$work/dialog-fit.exe" Kelvane "ＭＳ Ｐゴシック" 9 </dev/null 2>/dev/null | tr -d '\r' >"$report" ||
        status=$?
    wait "$wizard" || true
    sed 's/^/    /' "$report"
    return $status
}

uninstaller=$(wine cmd /c echo '%LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')'\Programs\Kelvane\uninstall.exe'
for dpi in 96 144 192; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    echo "The setup wizard at $dpi DPI"
    Walk "$setup" || Fail "the setup wizard clips a text or overlaps its buttons at $dpi DPI"
    echo "The uninstall wizard at $dpi DPI"
    Walk "$uninstaller" || Fail "the uninstall wizard clips a text or overlaps its buttons at $dpi DPI"
done
echo "The wizards show every text whole at 96, 144 and 192 DPI"
