; Texts that the stock layout clips, fitted at the screen's scale in the controls' own font:
; - the wizard's three buttons (Back, Next, Cancel) get the width of the longest text any page
;   puts on them: the stock 50 dialog units are too narrow for 「インストール(I)」 and
;   「アンインストール(U)」, and at 150 % Back and Next overlap by a pixel. The three stay equally
;   wide, Cancel keeps its right edge and the gaps between them stay as laid out (none
;   overlapping);
; - the uninstaller's 「アンインストール元:」 label gets its text's width, and the folder field
;   beside it starts after it.
; Included by kelvane.nsi, which names FitWizardButtons and un.FitWizardButtons as MUI's GUI-init
; functions and un.FitUninstallFolderLabel as the confirm page's show function.

!define /ifndef DT_SINGLELINE_CALCRECT 0x420
!define /ifndef SWP_NOZORDER_NOACTIVATE 0x14
!define /ifndef LOGPIXELSX 88
!define /ifndef UNINSTALL_FOLDER_LABEL 1029
!define /ifndef UNINSTALL_FOLDER_FIELD 1000

; Widens $R0 (the widest text so far, in pixels) to the text's width, measured on DC $R1 into the
; RECT at $R2.
!macro WidenToText TEXT
    System::Call '*$R2(i 0, i 0, i 0, i 0)'
    System::Call 'user32::DrawTextW(p R1, w "${TEXT}", i -1, p R2, i ${DT_SINGLELINE_CALCRECT})'
    System::Call '*$R2(i, i, i .R3, i)'
    ${If} $R3 > $R0
        StrCpy $R0 $R3
    ${EndIf}
!macroend

; Reads button ID's place in the wizard's client coordinates into $R3 left, $R4 top, $R5 right,
; $R6 bottom; $R7 is its window.
!macro PlaceOfButton ID
    GetDlgItem $R7 $HWNDPARENT ${ID}
    System::Call 'user32::GetWindowRect(p R7, p R2)'
    System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p R2, i 2)'
    System::Call '*$R2(i .R3, i .R4, i .R5, i .R6)'
!macroend

!macro FitWizardButtonsFunction PREFIX
Function ${PREFIX}FitWizardButtons
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    Push $R6
    Push $R7
    Push $R8
    Push $R9
    GetDlgItem $R7 $HWNDPARENT 1
    SendMessage $R7 ${WM_GETFONT} 0 0 $R8
    System::Call 'user32::GetDC(p R7) p .R1'
    System::Call 'gdi32::SelectObject(p R1, p R8) p .R9'
    System::Call '*(i 0, i 0, i 0, i 0) p .R2'
    StrCpy $R0 0
    !insertmacro WidenToText "$(^BackBtn)"
    !insertmacro WidenToText "$(^NextBtn)"
    !insertmacro WidenToText "$(^CancelBtn)"
    !insertmacro WidenToText "$(^InstallBtn)"
    !insertmacro WidenToText "$(^UninstallBtn)"
    !insertmacro WidenToText "$(^CloseBtn)"
    !insertmacro WidenToText "$(MUI_BUTTONTEXT_FINISH)"
    ; The system's push buttons keep about 8 pixels (at 96 DPI) free on each side of their text.
    System::Call 'gdi32::GetDeviceCaps(p R1, i ${LOGPIXELSX}) i .R3'
    System::Call 'kernel32::MulDiv(i 16, i R3, i 96) i .R3'
    IntOp $R0 $R0 + $R3
    System::Call 'gdi32::SelectObject(p R1, p R9)'
    GetDlgItem $R7 $HWNDPARENT 1
    System::Call 'user32::ReleaseDC(p R7, p R1)'

    ; $R8: the width of all three; $R9: the right edge of the next button to place; $R1: its gap.
    !insertmacro PlaceOfButton 2
    IntOp $R8 $R5 - $R3
    ${If} $R0 > $R8
        StrCpy $R8 $R0
    ${EndIf}
    StrCpy $R9 $R5
    IntOp $R0 $R9 - $R8
    IntOp $R6 $R6 - $R4
    System::Call 'user32::SetWindowPos(p R7, p 0, i R0, i R4, i R8, i R6, i ${SWP_NOZORDER_NOACTIVATE})'
    ; Next, as far left of Cancel as it was.
    StrCpy $R1 $R3
    !insertmacro PlaceOfButton 1
    IntOp $R1 $R1 - $R5
    ${If} $R1 < 0
        StrCpy $R1 0
    ${EndIf}
    IntOp $R9 $R0 - $R1
    IntOp $R0 $R9 - $R8
    IntOp $R6 $R6 - $R4
    System::Call 'user32::SetWindowPos(p R7, p 0, i R0, i R4, i R8, i R6, i ${SWP_NOZORDER_NOACTIVATE})'
    ; Back, beside Next as it was, never over it.
    StrCpy $R1 $R3
    !insertmacro PlaceOfButton 3
    IntOp $R1 $R1 - $R5
    ${If} $R1 < 0
        StrCpy $R1 0
    ${EndIf}
    IntOp $R9 $R0 - $R1
    IntOp $R0 $R9 - $R8
    IntOp $R6 $R6 - $R4
    System::Call 'user32::SetWindowPos(p R7, p 0, i R0, i R4, i R8, i R6, i ${SWP_NOZORDER_NOACTIVATE})'
    System::Free $R2
    Pop $R9
    Pop $R8
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd
!macroend

Function un.FitUninstallFolderLabel
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    Push $R6
    Push $R7
    Push $R8
    Push $R9
    FindWindow $R9 "#32770" "" $HWNDPARENT
    GetDlgItem $R7 $R9 ${UNINSTALL_FOLDER_LABEL}
    SendMessage $R7 ${WM_GETFONT} 0 0 $R8
    System::Call 'user32::GetDC(p R7) p .R1'
    System::Call 'gdi32::SelectObject(p R1, p R8) p .R8'
    System::Call '*(i 0, i 0, i 0, i 0) p .R2'
    StrCpy $R0 0
    !insertmacro WidenToText "$(^UninstallingSubText)"
    System::Call 'gdi32::SelectObject(p R1, p R8)'
    System::Call 'user32::ReleaseDC(p R7, p R1)'
    System::Call 'user32::GetWindowRect(p R7, p R2)'
    System::Call 'user32::MapWindowPoints(p 0, p R9, p R2, i 2)'
    System::Call '*$R2(i .R3, i .R4, i .R5, i .R6)'
    IntOp $R1 $R5 - $R3
    ${If} $R0 > $R1
        IntOp $R6 $R6 - $R4
        System::Call 'user32::SetWindowPos(p R7, p 0, i R3, i R4, i R0, i R6, i ${SWP_NOZORDER_NOACTIVATE})'
        ; $R1: the label's new right edge; $R8: the gap to the field, as laid out.
        IntOp $R1 $R3 + $R0
        StrCpy $R8 $R5
        GetDlgItem $R7 $R9 ${UNINSTALL_FOLDER_FIELD}
        System::Call 'user32::GetWindowRect(p R7, p R2)'
        System::Call 'user32::MapWindowPoints(p 0, p R9, p R2, i 2)'
        System::Call '*$R2(i .R3, i .R4, i .R5, i .R6)'
        IntOp $R8 $R3 - $R8
        ${If} $R8 < 0
            StrCpy $R8 0
        ${EndIf}
        IntOp $R3 $R1 + $R8
        IntOp $R5 $R5 - $R3
        IntOp $R6 $R6 - $R4
        System::Call 'user32::SetWindowPos(p R7, p 0, i R3, i R4, i R5, i R6, i ${SWP_NOZORDER_NOACTIVATE})'
    ${EndIf}
    System::Free $R2
    Pop $R9
    Pop $R8
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd
