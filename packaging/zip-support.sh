# shellcheck shell=bash
# Shared by the packers that write zips (windows/pack.sh, web/pack.sh): a zip whose bytes depend
# only on the files, so the same tree gives the same zip.

# KelvaneZip FOLDER ZIP NAME...: writes ZIP (an absolute path) holding the files NAME..., paths
# relative to FOLDER, in that order, each with the mode 0644, no owner and SOURCE_DATE_EPOCH as its
# one time. bsdtar marks the names as UTF-8 (Info-ZIP's zip does not, and Explorer then garbles
# them); the mtree list fixes the order, owners and times.
KelvaneZip() {
    local folder=$1 zip=$2 list name status=0
    shift 2
    [[ -n "${SOURCE_DATE_EPOCH:-}" ]] || { echo "KelvaneZip: SOURCE_DATE_EPOCH is not set" >&2 && return 1; }
    list=$(mktemp)
    {
        echo "#mtree"
        echo "/set type=file uid=0 gid=0 mode=0644 time=$SOURCE_DATE_EPOCH.0"
        for name in "$@"; do
            echo "$(KelvaneMtreeName "$name") contents=$(KelvaneMtreeName "$name")"
        done
    } >"$list"
    (cd "$folder" && LC_ALL=C.UTF-8 bsdtar --format zip --options zip:hdrcharset=UTF-8 \
        -cf "$zip" "@$list") || status=$?
    rm -f "$list"
    return $status
}

# KelvaneMtreeName NAME: NAME as an mtree list writes it, every byte but letters, digits and
# "._/-" as a backslash and three octal digits.
KelvaneMtreeName() {
    local LC_ALL=C name=$1 escaped="" character i
    for ((i = 0; i < ${#name}; i++)); do
        character=${name:i:1}
        if [[ $character == [A-Za-z0-9._/-] ]]; then
            escaped+=$character
        else
            escaped+=$(printf '\\%03o' "'$character")
        fi
    done
    printf '%s' "$escaped"
}
