# shellcheck shell=bash
# Shared by the package checks: a picture to frame, and how a check looks at the result and fails.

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

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}
