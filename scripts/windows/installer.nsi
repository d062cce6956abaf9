; The Windows installer: installs the portable folder for the current user, without
; administrator rights, into the user's programs folder (c.mdb must be writable beside the
; program, so not Program Files), with a Start-menu entry and an uninstaller in the system's
; list of apps. An upgrade and an uninstall never touch c.mdb: the notes are the user's.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0 -DSOURCE=FOLDER -DOUTFILE=SETUP.exe -DICON=ICO installer.nsi
; A 64-bit installer for a 64-bit program (it also runs where no 32-bit subsystem is).
Target amd64-unicode
!include "MUI2.nsh"

!define NAME "Ruxel备忘录"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RuxelNotes"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Install"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    ; Everything but the notes file, replaced on an upgrade.
    File /r /x c.mdb "${SOURCE}\*"
    ; An empty notes file only where there is none.
    IfFileExists "$INSTDIR\c.mdb" notes_kept
        File "${SOURCE}\c.mdb"
    notes_kept:
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\Project1.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Ruxel"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Project1.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; What the installer put there, by name: never the notes file.
    Delete "$INSTDIR\Project1.exe"
    Delete "$INSTDIR\newdb.exe"
    Delete "$INSTDIR\import-jet.exe"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\README.txt"
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\translations"
    Delete "$INSTDIR\Uninstall.exe"
    ; Removed only when empty: the notes stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    IfFileExists "$INSTDIR\c.mdb" 0 done
        IfSilent done
        MessageBox MB_OK|MB_ICONINFORMATION "您的笔记没有删除，仍在 $INSTDIR\c.mdb。"
    done:
SectionEnd
