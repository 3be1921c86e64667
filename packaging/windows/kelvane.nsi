; The Windows installer: a per-user setup (no administrator rights) that puts kelvane.exe and its
; information page (kelvane-info.html, which the program opens from beside itself) under
; %LOCALAPPDATA%\Programs\Kelvane, adds the shortcuts a picture is dropped on (desktop, Start
; menu, Send To), offers the program in "Open with" for JPEG and bitmap files without taking over
; their default program, and registers an uninstaller that removes exactly these things again.
; Built by ./make-packages:
;   makensis -DVERSION=1.0.0 -DPROGRAM=kelvane.exe -DPAGE=kelvane-info.html -DICON=kelvane.ico \
;            -DESTIMATED_KB=... -DOUTFILE=setup.exe kelvane.nsi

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
!define MUI_WELCOMEPAGE_TEXT "画像ファイル（BMP・JPEG）に枠を付けて保存する ${PRODUCT} をこのコンピューターのあなたのユーザーに入れます。管理者の権限は要りません。$\r$\n$\r$\nデスクトップ、スタート メニュー、「送る」に ${PRODUCT} のショートカットを作ります。画像をショートカットにドロップすると、枠を付けた画像が元の画像と同じフォルダーに保存されます。"
!define MUI_FINISHPAGE_TEXT "${PRODUCT} を入れました。$\r$\n$\r$\nデスクトップの ${PRODUCT} アイコンに画像ファイルをドロップしてください。エクスプローラーで画像を右クリックし「送る」または「プログラムから開く」から ${PRODUCT} を選んでも使えます。"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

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

Section "Kelvane"
    SetOutPath "$INSTDIR"
    File "/oname=kelvane.exe" "${PROGRAM}"
    File "/oname=kelvane-info.html" "${PAGE}"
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
    !insertmacro OfferForType ".bmp"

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

Section "Uninstall"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SENDTO\${PRODUCT}.lnk"

    !insertmacro WithdrawFromType ".jpg"
    !insertmacro WithdrawFromType ".jpeg"
    !insertmacro WithdrawFromType ".bmp"
    DeleteRegKey HKCU "${APPLICATION_KEY}"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The containers, when this installation was the first to use them.
    DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"

    ; Only the files the installer put there; the folders go only when nothing else is in them.
    Delete "$INSTDIR\kelvane.exe"
    Delete "$INSTDIR\kelvane-info.html"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The per-user programs folder is made by the first program installed there.
    ${If} "$INSTDIR" == "$LOCALAPPDATA\Programs\Kelvane"
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}

    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
