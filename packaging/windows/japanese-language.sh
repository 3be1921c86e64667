#!/usr/bin/env bash
# Writes the installer's Japanese language files into FOLDER: Debian's NSIS files (Japanese.nlf,
# the system's buttons and texts, and Japanese.nsh, the pages' texts) in the spelling the
# program uses everywhere else: long vowels written (フォルダー, コンピューター, インストーラー),
# full-width katakana only, and grammatical sentences. Fails when a form to be replaced is
# still there afterwards (a newer NSIS that changed its wording needs a look at this list).
# Usage: packaging/windows/japanese-language.sh FOLDER
set -euo pipefail
folder=$1
source="/usr/share/nsis/Contrib/Language files"
mkdir -p "$folder"

# Whole texts first, then words; a word already spelled with its long vowel stays as it is.
replacements=(
    's/^ｱﾝｲﾝｽﾄｰﾙ(&U)$/アンインストール(\&U)/'
    's/^\$(^NameDA) を以下のフォルダからアンインストールされます。 \$_CLICK$/$(^NameDA) を次のフォルダーからアンインストールします。 $_CLICK/'
    's/「参照」 を押し/「参照」を押して/g'
    's/をクリックし続行します/をクリックして続行します/g'
    's/をクリックしインストールを開始します/をクリックしてインストールを開始します/g'
    's/をクリックしアンインストールを開始します/をクリックしてアンインストールを開始します/g'
    's/をクリックしセットアップを閉じます/をクリックしてセットアップを閉じます/g'
    's/以下のフォルダ/次のフォルダ/g'
    's/フォルダ\([^ー]\|$\)/フォルダー\1/g'
    's/コンピュータ\([^ー]\|$\)/コンピューター\1/g'
    's/インストーラ\([^ー]\|$\)/インストーラー\1/g'
    's/ログヘ/ログへ/g'
)
script=$(printf '%s\n' "${replacements[@]}")
for file in Japanese.nlf Japanese.nsh; do
    sed -e "$script" "$source/$file" >"$folder/$file"
    if LC_ALL=C.UTF-8 grep -nP 'フォルダ(?!ー)|コンピュータ(?!ー)|インストーラ(?!ー)|[\x{FF66}-\x{FF9F}]|されます。 \$_CLICK' \
        "$folder/$file"; then
        echo "japanese-language.sh: $file still holds the forms above" >&2
        exit 1
    fi
done
