; The Windows installer: a per-user setup (no administrator rights) that puts kelvane.exe, the
; DLLs it loads from beside itself (libheif.dll and libde265.dll, LGPL: a user may replace them),
; their licence texts and its information page (kelvane-info.html, which the program opens from
; beside itself) under %LOCALAPPDATA%\Programs\Kelvane, adds the shortcuts a picture is dropped on (desktop, Start
; menu, Send To), offers the program in "Open with" for every picture type it reads without taking over
; their default program, and registers an uninstaller that removes exactly these things again.
; Built by ./make-packages:
;   makensis -DVERSION=1.0.0 -DPROGRAM=kelvane.exe -DPAGE=kelvane-info.html -DICON=kelvane.ico \
;            -DPROGRAM_FOLDER=... -DESTIMATED_KB=... -DLANGUAGE_FOLDER=... -DOUTFILE=setup.exe kelvane.nsi
; PROGRAM_FOLDER holds the DLLs and the licence texts (packaging/windows/pack.sh).

Unicode true
; 64-bit stubs: the program is 64-bit anyway, and a 64-bit Wine runs the installer as it is.
Target amd64-unicode
SetCompressor /SOLID lzma
; Installed files get the time of installation, so the same inputs make the same installer.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS Win10

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Kelvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane"
!define CLASSES "Software\Classes"
; "Open with" finds the program under its file name; the ProgID gives Explorer's newer
; "Open with" list an entry of its own. Neither becomes any type's default program.
!define APPLICATION_KEY "${CLASSES}\Applications\kelvane.exe"
!define PROGID "Kelvane.Picture"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kelvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "CompanyName" "Kelvane developers"
VIAddVersionKey /LANG=1041 "LegalCopyright" "© Kelvane developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "画像ファイル（BMP・JPEG・PNG・WebP・GIF・HEIC・HEIF・AVIF）に枠を付けて保存する ${PRODUCT} をインストールします。このユーザーだけにインストールするため、管理者の権限は必要ありません。$\r$\n$\r$\nデスクトップ、スタート メニュー、[送る] に ${PRODUCT} のショートカットを作成します。画像ファイルをショートカットにドロップすると、枠を付けた画像が元の画像と同じフォルダーに保存されます。$\r$\n$\r$\n続行するには [次へ] をクリックしてください。"
!define MUI_FINISHPAGE_TEXT "${PRODUCT} のインストールが完了しました。$\r$\n$\r$\nデスクトップの ${PRODUCT} アイコンに画像ファイルをドロップしてください。エクスプローラーで画像ファイルを右クリックし、[送る] または [プログラムから開く] から ${PRODUCT} を選んでも使えます。$\r$\n$\r$\nセットアップを終了するには [完了] をクリックしてください。"

; Buttons and labels wide enough for their texts (wizard-fit.nsh).
!define MUI_CUSTOMFUNCTION_GUIINIT FitWizardButtons
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.FitWizardButtons

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.FitUninstallFolderLabel
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; NSIS's Japanese in the program's spelling (packaging/windows/japanese-language.sh writes it).
!insertmacro MUI_LANGUAGEEX "${LANGUAGE_FOLDER}" "Japanese"

!include "${__FILEDIR__}\wizard-fit.nsh"
!insertmacro FitWizardButtonsFunction ""
!insertmacro FitWizardButtonsFunction "un."

; One entry per picture type the program reads: "Open with" lists and the program's supported
; types. Called with the extension, e.g. !insertmacro OfferForType ".jpg".
!macro OfferForType EXTENSION
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" "${EXTENSION}" ""
    WriteRegStr HKCU "${CLASSES}\${EXTENSION}\OpenWithList\kelvane.exe" "" ""
    WriteRegNone HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids" "${PROGID}"
!macroend

; Takes back only what OfferForType wrote, then the type's keys if nothing else is left in them:
; whatever another program or the user keeps there stays.
!macro WithdrawFromType EXTENSION
    DeleteRegKey HKCU "${CLASSES}\${EXTENSION}\OpenWithList\kelvane.exe"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}\OpenWithList"
    DeleteRegValue HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}"
!macroend

; Waits while kelvane.exe in folder $0 is running (Windows keeps a running program's file from
; being written): a few tries over about five seconds, then the user is asked to close it; a
; cancel ends the setup before anything has changed. A silent setup cancels at once.
Function WaitUntilProgramIsClosed
    StrCpy $1 0
    ${DoWhile} ${FileExists} "$0\kelvane.exe"
        ClearErrors
        FileOpen $2 "$0\kelvane.exe" a
        ${IfNot} ${Errors}
            FileClose $2
            ${Break}
        ${EndIf}
        IntOp $1 $1 + 1
        ${If} $1 < 10
            Sleep 500
        ${Else}
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} が実行中です。$\r$\n$\r$\n${PRODUCT} のウィンドウを閉じてから [再試行] をクリックしてください。[キャンセル] をクリックするとセットアップを中止します。" /SD IDCANCEL IDCANCEL`
                Abort "${PRODUCT} が実行中のため、セットアップを中止しました。"
            ${EndIf}
        ${EndIf}
    ${Loop}
FunctionEnd

; An earlier installation in another folder is removed by its own uninstaller before this one
; is made, so that one copy, one set of shortcuts and one uninstall entry remain. Into the same
; folder, the files are simply replaced.
Function RemoveEarlierInstallation
    ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $3 == ""
    ${OrIf} $3 == $INSTDIR
    ${OrIfNot} ${FileExists} "$3\uninstall.exe"
        Return
    ${EndIf}
    StrCpy $0 $3
    Call WaitUntilProgramIsClosed
    ; _? runs the uninstaller in place, so ExecWait waits for it; it cannot delete itself then.
    ExecWait '"$3\uninstall.exe" /S _?=$3' $4
    ${If} $4 != 0
        Abort "以前にインストールされた ${PRODUCT} ($3) を削除できませんでした。"
    ${EndIf}
    Delete "$3\uninstall.exe"
    RMDir "$3"
FunctionEnd

Section "Kelvane"
    StrCpy $0 $INSTDIR
    Call WaitUntilProgramIsClosed
    Call RemoveEarlierInstallation
    SetOutPath "$INSTDIR"
    File "/oname=kelvane.exe" "${PROGRAM}"
    File "/oname=kelvane-info.html" "${PAGE}"
    File "/oname=libheif.dll" "${PROGRAM_FOLDER}\libheif.dll"
    File "/oname=libde265.dll" "${PROGRAM_FOLDER}\libde265.dll"
    SetOutPath "$INSTDIR\licenses"
    File "/oname=libheif-COPYING.txt" "${PROGRAM_FOLDER}\licenses\libheif-COPYING.txt"
    File "/oname=libde265-COPYING.txt" "${PROGRAM_FOLDER}\licenses\libde265-COPYING.txt"
    File "/oname=dav1d-COPYING.txt" "${PROGRAM_FOLDER}\licenses\dav1d-COPYING.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcuts are drop targets: a picture dropped on one starts the program with its path.
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\kelvane.exe" "" "$INSTDIR\kelvane.exe" 0 \
        SW_SHOWNORMAL "" "画像ファイルをドロップすると枠を付けて保存します"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelvane.exe" "" "$INSTDIR\kelvane.exe" 0 \
        SW_SHOWNORMAL "" "画像ファイルをドロップすると枠を付けて保存します"
    CreateShortcut "$SENDTO\${PRODUCT}.lnk" "$INSTDIR\kelvane.exe" "" "$INSTDIR\kelvane.exe" 0 \
        SW_SHOWNORMAL "" "画像に枠を付けて保存します"

    WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\kelvane.exe,0"
    WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\kelvane.exe" "%1"'
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "${PRODUCT} で枠を付ける画像"
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "FriendlyTypeName" "${PRODUCT} で枠を付ける画像"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\kelvane.exe,0"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\kelvane.exe" "%1"'
    !insertmacro OfferForType ".jpg"
    !insertmacro OfferForType ".jpeg"
    !insertmacro OfferForType ".jpe"
    !insertmacro OfferForType ".jfif"
    !insertmacro OfferForType ".bmp"
    !insertmacro OfferForType ".dib"
    !insertmacro OfferForType ".png"
    !insertmacro OfferForType ".webp"
    !insertmacro OfferForType ".gif"
    !insertmacro OfferForType ".heic"
    !insertmacro OfferForType ".heif"
    !insertmacro OfferForType ".avif"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kelvane developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvane.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_KB}

    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Function un.WaitUntilProgramIsClosed
    StrCpy $1 0
    ${DoWhile} ${FileExists} "$INSTDIR\kelvane.exe"
        ClearErrors
        FileOpen $2 "$INSTDIR\kelvane.exe" a
        ${IfNot} ${Errors}
            FileClose $2
            ${Break}
        ${EndIf}
        IntOp $1 $1 + 1
        ${If} $1 < 10
            Sleep 500
        ${Else}
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} が実行中です。$\r$\n$\r$\n${PRODUCT} のウィンドウを閉じてから [再試行] をクリックしてください。[キャンセル] をクリックするとアンインストールを中止します。" /SD IDCANCEL IDCANCEL`
                Abort "${PRODUCT} が実行中のため、アンインストールを中止しました。"
            ${EndIf}
        ${EndIf}
    ${Loop}
FunctionEnd

Section "Uninstall"
    Call un.WaitUntilProgramIsClosed
    Delete "$DESKTOP\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SENDTO\${PRODUCT}.lnk"

    !insertmacro WithdrawFromType ".jpg"
    !insertmacro WithdrawFromType ".jpeg"
    !insertmacro WithdrawFromType ".jpe"
    !insertmacro WithdrawFromType ".jfif"
    !insertmacro WithdrawFromType ".bmp"
    !insertmacro WithdrawFromType ".dib"
    !insertmacro WithdrawFromType ".png"
    !insertmacro WithdrawFromType ".webp"
    !insertmacro WithdrawFromType ".gif"
    !insertmacro WithdrawFromType ".heic"
    !insertmacro WithdrawFromType ".heif"
    !insertmacro WithdrawFromType ".avif"
    DeleteRegKey HKCU "${APPLICATION_KEY}"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The containers, when this installation was the first to use them.
    DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"

    ; Only the files the installer put there; the folders go only when nothing else is in them.
    Delete "$INSTDIR\kelvane.exe"
    Delete "$INSTDIR\kelvane-info.html"
    Delete "$INSTDIR\libheif.dll"
    Delete "$INSTDIR\libde265.dll"
    Delete "$INSTDIR\licenses\libheif-COPYING.txt"
    Delete "$INSTDIR\licenses\libde265-COPYING.txt"
    Delete "$INSTDIR\licenses\dav1d-COPYING.txt"
    RMDir "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The per-user programs folder is made by the first program installed there.
    ${If} "$INSTDIR" == "$LOCALAPPDATA\Programs\Kelvane"
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}

    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
