#!/usr/bin/env bash
# KelvaneWinePrefix (scripts/windows-wine.sh) with a stand-in for Wine: a preparation that fails
# leaves no ready stamp, even when the caller runs it in a list (`… && …`, where set -e is off),
# and a later call retries it; one that succeeds is stamped ready and not repeated.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: wineboot fails while $work/wineboot-fails exists; every call is logged.
mkdir -p "$work/bin" "$work/locale/ja_JP.UTF-8"
cat >"$work/bin/wine" <<'STANDIN'
#!/bin/sh
echo "wine $*" >>"$STANDIN_LOG"
[ "$1" = wineboot ] && [ -e "$STANDIN_FAILS" ] && exit 1
[ "$1" = wineboot ] && mkdir -p "$WINEPREFIX"
exit 0
STANDIN
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"
export PATH=$work/bin:$PATH STANDIN_LOG=$work/log STANDIN_FAILS=$work/wineboot-fails
export WINEPREFIX=$work/prefix KELVANE_LOCALES=$work/locale
# shellcheck source=scripts/windows-wine.sh
source "$root/scripts/windows-wine.sh"

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

touch "$STANDIN_FAILS"
if KelvaneWinePrefix 2>/dev/null && echo "stamped"; then
    Fail "a failed wineboot reported the prefix ready"
fi
[[ ! -e "$WINEPREFIX/.kelvane-ready" ]] || Fail "a failed wineboot left the prefix stamped ready"
if grep -q "wine reg" "$STANDIN_LOG"; then
    Fail "the preparation went on after wineboot failed"
fi

rm "$STANDIN_FAILS"
KelvaneWinePrefix 2>/dev/null && echo "ready" >/dev/null || Fail "the retry after the failure failed"
[[ -f "$WINEPREFIX/.kelvane-ready" ]] || Fail "a successful preparation is not stamped ready"
calls=$(wc -l <"$STANDIN_LOG")
KelvaneWinePrefix 2>/dev/null || Fail "a ready prefix was refused"
[[ $(wc -l <"$STANDIN_LOG") -eq $calls ]] || Fail "a ready prefix was prepared again"
echo "The Wine prefix is stamped ready only after its whole preparation succeeded"
