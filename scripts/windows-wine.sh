# shellcheck shell=bash
# Shared Wine set-up for running the Windows build here: sourced by scripts/wine-run and
# scripts/windows-prefix.sh, and by test drivers that keep one wineserver warm for a whole run:
#   source scripts/windows-wine.sh
#   KelvaneWineEnvironment && KelvaneWinePrefix && KelvaneWineServerStart
#   trap KelvaneWineServerStop EXIT
#   ctest ...                       # a test starts in about 0.3 s instead of 3-4 s
#
# The prefix is the project's own (${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/wine-prefix, or
# $KELVANE_WINEPREFIX): 64-bit, null display driver, Japanese locale so the ANSI and OEM code
# pages are 932, and its own HOME so Wine's Desktop/Documents links never reach the real home.
# Setting KELVANE_WINEPREFIX, KELVANE_WINE_HOME and LOCPATH here also makes a nested run (a
# test that starts the program again) find the same prefix after HOME has been replaced.

# Sets the variables every Wine process of the project runs with. Safe to call again.
KelvaneWineEnvironment() {
    local cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvane
    export KELVANE_WINEPREFIX=${KELVANE_WINEPREFIX:-$cache/wine-prefix}
    export KELVANE_WINE_HOME=${KELVANE_WINE_HOME:-$cache/wine-home}
    export KELVANE_LOCALES=${KELVANE_LOCALES:-$cache/locale}
    export WINEPREFIX=$KELVANE_WINEPREFIX WINEARCH=win64
    export HOME=$KELVANE_WINE_HOME XDG_CONFIG_HOME=$KELVANE_WINE_HOME/.config
    export XDG_DATA_HOME=$KELVANE_WINE_HOME/.local/share XDG_CACHE_HOME=$KELVANE_WINE_HOME/.cache
    export WINEDEBUG=${WINEDEBUG:--all}
    # No menu entries written to the real desktop, no offer to install Mono or Gecko.
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
    mkdir -p "$KELVANE_WINE_HOME"
}

# Makes ja_JP.UTF-8 available and selects it: generated system-wide as root, otherwise
# compiled into the cache and found through LOCPATH (only root can write the system's archive).
# The Japanese locale is what makes Wine pick code page 932: without it arguments such as 写真
# reach GetCommandLineW garbled.
KelvaneJapaneseLocale() {
    if [[ -d "$KELVANE_LOCALES/ja_JP.UTF-8" ]]; then
        export LOCPATH=$KELVANE_LOCALES
    elif ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
        if [[ $(id -u) -eq 0 ]]; then
            localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >&2 || return 1
        else
            mkdir -p "$KELVANE_LOCALES" || return 1
            localedef -i ja_JP -f UTF-8 "$KELVANE_LOCALES/ja_JP.UTF-8" >&2 || return 1
            export LOCPATH=$KELVANE_LOCALES
        fi
    fi
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
}

# Creates the prefix once; later calls only look at its stamp. A lock keeps parallel test
# processes from creating it twice. Every step checks its own status: a caller may run this in
# a list (`KelvaneWinePrefix && …`), where set -e is off, and a prefix whose preparation failed
# must not be stamped ready.
KelvaneWinePrefix() {
    local stamp=$WINEPREFIX/.kelvane-ready
    KelvaneJapaneseLocale || return 1
    [[ -f "$stamp" ]] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")" || return 1
    (
        flock 9 || exit 1
        [[ -f "$stamp" ]] && exit 0
        rm -rf "$WINEPREFIX" || exit 1
        start=$SECONDS
        echo "Creating the Wine prefix $WINEPREFIX" >&2
        wine wineboot --init >&2 || exit 1
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null || exit 1
        wineserver -w || exit 1
        touch "$stamp" || exit 1
        echo "Wine prefix ready in $((SECONDS - start)) s" >&2
    ) 9>"$WINEPREFIX.lock" || {
        echo "Preparing the Wine prefix $WINEPREFIX failed" >&2
        return 1
    }
}

# The server binary itself: Debian's /usr/bin/wineserver wrapper puts -p0 in front of every
# option, so through it a "persistent" server still exits with its last client.
KelvaneWineServer() {
    local candidate
    for candidate in "${WINESERVER:-}" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
        [[ -n "$candidate" && -x "$candidate" ]] && echo "$candidate" && return 0
    done
    command -v wineserver
}

# One persistent wineserver for the prefix, so each Wine process attaches to it instead of
# starting a server and Wine's services of its own (about 0.3 s a program instead of 2-3 s).
# A throwaway program then starts those services with their output on /dev/null: the first
# program of a server session starts them, they inherit its standard output and error, and
# ctest waits for end-of-file on a test's output, so a test that started them would hang
# until the server stops.
KelvaneWineServerStart() {
    # Status 2: a server is already running for the prefix, which serves as well.
    "$(KelvaneWineServer)" -p || [[ $? -eq 2 ]]
    wine cmd /c exit </dev/null >/dev/null 2>&1
}

# Ends the persistent server and whatever Wine processes a test left behind.
KelvaneWineServerStop() {
    local server
    server=$(KelvaneWineServer)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
}
