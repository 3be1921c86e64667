# shellcheck shell=bash
# Shared by the package checks: a picture to frame, the address of the information page, and how
# a check looks at the result and fails.

# WritePicture FILE: writes a 24-bit Windows bitmap of 40x30 pixels (blue rising and red falling
# across, green rising down), built here so the checks need no fixture.
WritePicture() {
    local file=$1 width=40 height=30 x y
    local rowBytes=$((width * 3)) # 120: already a multiple of four
    local pixelBytes=$((rowBytes * height))
    {
        printf 'BM'
        Le32 $((54 + pixelBytes))
        Le32 0
        Le32 54
        Le32 40
        Le32 $width
        Le32 $height
        printf '\x01\x00\x18\x00'
        Le32 0
        Le32 $pixelBytes
        Le32 2835
        Le32 2835
        Le32 0
        Le32 0
        for ((y = 0; y < height; y++)); do
            for ((x = 0; x < width; x++)); do
                printf "\\x$(printf %02x $((x * 6)))\\x$(printf %02x $((y * 8)))\\x$(printf %02x $((255 - x * 6)))"
            done
        done
    } >"$file"
}

Le32() {
    local value=$1
    printf "\\x$(printf %02x $((value & 255)))\\x$(printf %02x $((value >> 8 & 255)))"
    printf "\\x$(printf %02x $((value >> 16 & 255)))\\x$(printf %02x $((value >> 24 & 255)))"
}

# ExpectJpeg FILE: fails unless FILE exists and starts with a JPEG's start-of-image marker.
ExpectJpeg() {
    [[ -f "$1" ]] || Fail "no saved picture: $1"
    [[ $(head -c 3 "$1" | od -An -tx1 | tr -d ' ') == ffd8ff ]] || Fail "not a JPEG: $1"
}

# FileAddress PATH: the file: address the program writes for an absolute path, POSIX's ("/usr/...")
# or Windows' ("C:\..."): every byte but letters, digits, "-._~:" and the separators
# percent-encoded (platform/shell/FileAddress.cpp).
FileAddress() {
    local LC_ALL=C path=${1//\\//} encoded="" character i
    for ((i = 0; i < ${#path}; i++)); do
        character=${path:i:1}
        if [[ $character == [A-Za-z0-9._~:/-] ]]; then
            encoded+=$character
        else
            encoded+=$(printf '%%%02X' "'$character")
        fi
    done
    if [[ $encoded == /* ]]; then
        printf 'file://%s' "$encoded"
    else
        printf 'file:///%s' "$encoded"
    fi
}

# OpenedAddresses TRACE: the addresses a run opened, one a line, from its trace (KELVANE_TRACE).
OpenedAddresses() {
    sed -n 's/^.*"event":"open","address":"\(.*\)"}\r*$/\1/p' "$1"
}

# ExpectVersionedPage FILE VERSION: fails unless FILE is the information page with VERSION filled in.
ExpectVersionedPage() {
    [[ -f "$1" ]] || Fail "no information page: $1"
    grep -qF "Kelvane <span id=\"version\">$2</span>" "$1" || Fail "the information page does not say version $2: $1"
}

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}
