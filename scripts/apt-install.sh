#!/usr/bin/env bash
# Makes sure the Debian packages named as arguments are installed. As root, installs the missing
# ones with apt-get (waiting for another apt to finish, and updating the lists once when a
# package is not found); otherwise prints the exact command and stops.
# Usage: scripts/apt-install.sh package ...
set -euo pipefail

missing=()
for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
install=(apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}")
"${install[@]}" >&2 || { apt-get -o DPkg::Lock::Timeout=900 update >&2 && "${install[@]}" >&2; }
