#!/usr/bin/env bash
# Installs the Windows setup program under Wine as a user would, uses the installed program and
# uninstalls it again, in a Wine prefix and HOME of its own that are removed afterwards:
# - setup /S puts kelvane.exe, the DLLs it loads (libheif, libde265), their licence texts and its
#   information page under %LOCALAPPDATA%\Programs\Kelvane, the
#   desktop, Start menu and Send To shortcuts, the "Open with" registration and the uninstall
#   entry, all in the user's profile and HKCU, without becoming any picture type's default program;
# - installing again, into another folder and then back, leaves one copy, its shortcuts and one
#   uninstall entry pointing at it; a setup run while kelvane.exe runs changes nothing and says so
#   in its exit status;
# - the installed program, started as the registered command starts it, frames a picture with a
#   Japanese name and saves the JPEG beside it, frames a HEIC and an AVIF through the installed
#   DLLs, and started without a picture it offers the page installed beside it;
# - the uninstaller (/S) takes back every file and registry entry the setup made and nothing
#   else: the user's profile, HKCU\Software\Classes (with a value another program keeps there)
#   and the uninstall list are as they were before the installation.
# Usage: tests/packaging/check-windows-installer.sh kelvane-VERSION-win64-setup.exe VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
setup=$(realpath "$1")
version=$2
work=$(mktemp -d)
export KELVANE_WINEPREFIX=$work/prefix KELVANE_WINE_HOME=$work/home
# shellcheck source=scripts/windows-wine.sh
source "$root/scripts/windows-wine.sh"
# shellcheck source=tests/packaging/check-support.sh
source "$here/check-support.sh"
KelvaneWineEnvironment
trap 'KelvaneWineServerStop; rm -rf "$work"' EXIT
KelvaneWinePrefix
KelvaneWineServerStart

Windows() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }
Expand() { Windows cmd /c echo "$1"; }
UnixPath() { winepath -u "$1" 2>/dev/null; }
# A value's data; without a name, the key's default value (whose name reg prints in code page
# 932, hence the byte-wise sed).
RegValue() {
    if [[ $# -eq 2 ]]; then
        Windows reg query "$1" /v "$2"
    else
        Windows reg query "$1" /ve
    fi | LC_ALL=C sed -n 's/^.*REG_[A-Z_]*  *//p'
}
# Whether a key has a default value of its own (reg query /ve shows a placeholder instead).
HasDefault() {
    Windows reg export "$1" "$work/key.reg" /y >/dev/null
    # The export holds the subkeys too; only the lines of the key's own section count.
    iconv -f UTF-16LE -t UTF-8 "$work/key.reg" | tr -d '\r' |
        awk '/^\[/ { own = (++sections == 1) } own && /^@=/ { found = 1 } END { exit !found }'
}
HasKey() { wine reg query "$1" </dev/null >/dev/null 2>&1; }

classes='HKCU\Software\Classes'
uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane'
installDir="$(Expand '%LOCALAPPDATA%')\\Programs\\Kelvane"
programs="$(Expand '%APPDATA%')\\Microsoft\\Windows"
shortcuts=(
    "$(Expand '%USERPROFILE%')\\Desktop\\Kelvane.lnk"
    "$programs\\Start Menu\\Programs\\Kelvane.lnk"
    "$programs\\SendTo\\Kelvane.lnk"
)

# What an uninstallation must leave as it found it: the files of the user's profile and of HOME
# (Wine's Desktop and Documents lead there), the user's classes and the uninstall list. The
# temporary folders are left out: the uninstaller runs a copy of itself from there.
Snapshot() {
    (cd "$WINEPREFIX/drive_c/users" && find -L . \( -path './*/Temp' -o -path '*/AppData/Local/Temp' \) -prune -o -print | sort)
    (cd "$HOME" && find . | sort)
    Windows reg export "$classes" "$work/classes.reg" /y >/dev/null
    iconv -f UTF-16LE -t UTF-8 "$work/classes.reg"
    local list='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
    if HasKey "$list"; then Windows reg query "$list" /s; else echo "no uninstall list"; fi
}

# Another program's entry for .jpg, which the uninstaller must not take away with its own.
Windows reg add "$classes\\.jpg\\OpenWithProgids" /v Other.Picture /t REG_NONE /f >/dev/null
Snapshot >"$work/before"

echo "Installing $(basename "$setup")"
wine "$setup" /S </dev/null || Fail "setup /S exited with status $?"
page="$installDir\\kelvane-info.html"
installed=(
    "$installDir\\kelvane.exe" "$installDir\\libheif.dll" "$installDir\\libde265.dll" "$page"
    "$installDir\\licenses\\libheif-COPYING.txt" "$installDir\\licenses\\libde265-COPYING.txt"
    "$installDir\\licenses\\dav1d-COPYING.txt" "$installDir\\uninstall.exe" "${shortcuts[@]}"
)
for file in "${installed[@]}"; do
    [[ -f "$(UnixPath "$file")" ]] || Fail "not installed: $file"
done
ExpectVersionedPage "$(UnixPath "$page")" "$version"
command="\"$installDir\\kelvane.exe\" \"%1\""
application="$classes\\Applications\\kelvane.exe"
[[ "$(RegValue "$application\\shell\\open\\command")" == "$command" ]] ||
    Fail "open command is not $command"
[[ "$(RegValue "$application" FriendlyAppName)" == Kelvane ]] || Fail "no FriendlyAppName"
for type in .jpg .jpeg .bmp .heic .heif .avif; do
    HasKey "$classes\\$type\\OpenWithList\\kelvane.exe" || Fail "not in $type's Open with list"
    Windows reg query "$classes\\$type\\OpenWithProgids" | grep -q '^ *Kelvane\.Picture ' ||
        Fail "not in $type's OpenWithProgids"
    Windows reg query "$application\\SupportedTypes" | grep -q "^ *\\$type " || Fail "$type not supported"
    # The type's default program stays whatever it was: no default value written.
    HasDefault "$classes\\$type" && Fail "$type's default program taken over"
done
[[ "$(RegValue "$uninstallKey" UninstallString)" == "\"$installDir\\uninstall.exe\"" ]] ||
    Fail "no uninstall entry"
HasKey 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane' && Fail "wrote to HKLM"

# Where the installation is: one copy of the program, the shortcuts, the open command and the
# one uninstall entry all lead to folder $1.
ExpectInstalledIn() {
    local folder=$1 other=$2 shortcut
    [[ -f "$(UnixPath "$folder\\kelvane.exe")" && -f "$(UnixPath "$folder\\uninstall.exe")" ]] ||
        Fail "not installed in $folder"
    [[ ! -e "$(UnixPath "$other")" ]] || Fail "the earlier installation in $other is still there"
    [[ "$(RegValue "$uninstallKey" InstallLocation)" == "$folder" ]] || Fail "uninstall entry not at $folder"
    [[ "$(RegValue "$uninstallKey" UninstallString)" == "\"$folder\\uninstall.exe\"" ]] ||
        Fail "uninstall string not in $folder"
    [[ $(Windows reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
        grep -c 'DisplayName.*Kelvane') -eq 1 ]] || Fail "not exactly one uninstall entry"
    [[ "$(RegValue "$classes\\Applications\\kelvane.exe\\shell\\open\\command")" == "\"$folder\\kelvane.exe\" \"%1\"" ]] ||
        Fail "the open command is not in $folder"
    for shortcut in "${shortcuts[@]}"; do
        # A shortcut keeps its target as UTF-16 text.
        strings -el "$(UnixPath "$shortcut")" | grep -qiF "$folder\\kelvane.exe" ||
            Fail "$shortcut does not lead to $folder"
    done
}

echo "Installing again into another folder, then back into the first"
otherDir='C:\KelvaneElsewhere'
wine "$setup" /S "/D=$otherDir" </dev/null || Fail "setup /S /D=$otherDir exited with status $?"
ExpectInstalledIn "$otherDir" "$installDir"
wine "$setup" /S "/D=$installDir" </dev/null || Fail "setup /S /D=$installDir exited with status $?"
ExpectInstalledIn "$installDir" "$otherDir"

echo "Installing while the installed program runs"
# Started without a picture on the desktop backend, the program waits in its prompt box.
cp "$(UnixPath "$installDir\\kelvane.exe")" "$work/program-before.exe"
wine "$(UnixPath "$installDir\\kelvane.exe")" </dev/null >/dev/null 2>&1 &
running=$!
# Wine maps a program's file into its process as Windows does: once the mapping shows in the
# process's memory map, Windows' rule (a running program's file cannot be written) holds.
installedProgram=$(realpath "$(UnixPath "$installDir\\kelvane.exe")")
IsRunning() { grep -qsF "$installedProgram" /proc/[0-9]*/maps; }
for ((i = 0; i < 300; i++)); do
    IsRunning && break
    sleep 0.1
done
IsRunning || Fail "the installed program did not start"
status=0
wine "$setup" /S </dev/null || status=$?
[[ $status -ne 0 ]] || Fail "setup /S succeeded while the program was running"
cmp -s "$(UnixPath "$installDir\\kelvane.exe")" "$work/program-before.exe" ||
    Fail "setup changed the running program's file"
ExpectInstalledIn "$installDir" "$otherDir"
# The program this check started, by the process ids that map its file.
for map in $(grep -lsF "$installedProgram" /proc/[0-9]*/maps); do
    map=${map#/proc/}
    kill "${map%/maps}" 2>/dev/null || true
done
wait "$running" || true
for ((i = 0; i < 100; i++)); do
    IsRunning || break
    sleep 0.1
done

echo "Framing a picture with the installed program"
mkdir -p "$work/写真"
WritePicture "$work/写真/猫.bmp"
picture=$(winepath -w "$work/写真/猫.bmp" 2>/dev/null)
program=${command#\"}
program=${program%%\"*}
KELVANE_BACKEND=headless wine "$program" "$picture" </dev/null ||
    Fail "the installed program exited with status $?"
ExpectJpeg "$work/写真/Tessaro(OS9) ～ 猫.jpg"
# libheif.dll and libde265.dll are loaded from beside the installed program (dav1d is in libheif).
for format in heic avif; do
    cp "$root/tests/data/heif/rgb8.$format" "$work/写真/犬-$format.$format"
    KELVANE_BACKEND=headless wine "$program" "$(winepath -w "$work/写真/犬-$format.$format" 2>/dev/null)" \
        </dev/null || Fail "the installed program exited with status $? on the .$format picture"
    ExpectJpeg "$work/写真/Tessaro(OS9) ～ 犬-$format.jpg"
done

echo "Offering the installed information page"
# The trace file is named for the program, in Windows' terms.
KELVANE_BACKEND=headless KELVANE_ANSWERS=ok,yes KELVANE_TRACE="$(winepath -w "$work/trace.jsonl" 2>/dev/null)" \
    wine "$program" </dev/null 2>/dev/null || Fail "the installed program without a picture exited with status $?"
opened=$(OpenedAddresses "$work/trace.jsonl")
expected="$(FileAddress "$page")?pf=w&sn=kelvane"
# Windows names compare in any letter case; Wine may spell a folder as the disk has it.
[[ "${opened,,}" == "${expected,,}" ]] || Fail "opened '$opened', not the installed page $expected"

echo "Uninstalling"
wine "$(UnixPath "$installDir\\uninstall.exe")" /S </dev/null || Fail "uninstall /S exited with status $?"
# The uninstaller goes on in a copy of itself, so its own exit says nothing: wait for its work.
for ((i = 0; i < 300; i++)); do
    [[ -e "$(UnixPath "$installDir")" ]] || HasKey "$uninstallKey" || break
    sleep 0.1
done
for file in "$page" "$installDir" "${shortcuts[@]}"; do
    [[ ! -e "$(UnixPath "$file")" ]] || Fail "left behind: $file"
done
for key in "$uninstallKey" "$application" "$classes\\Kelvane.Picture"; do
    HasKey "$key" && Fail "left behind: $key"
done
Snapshot >"$work/after"
diff -u "$work/before" "$work/after" || Fail "the uninstallation changed more than the installation made"
echo "Windows installer: install, run and uninstall as expected"
