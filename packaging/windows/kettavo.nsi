; kettavo.nsi: the Windows installer (makensis, NSIS 3): installs the portable
; layout for the current user without administrator rights, adds a Start-menu
; entry, and registers an uninstaller that leaves the session records alone.
;   makensis -INPUTCHARSET UTF8 -DDIST=<folder holding kettavo\ and shared\>
;            -DOUTFILE=<setup.exe> -DVERSION=<x.y.z> kettavo.nsi
; A 64-bit installer for a 64-bit game (and Wine without its 32-bit half runs it).
Target amd64-unicode
!ifndef DIST | OUTFILE | VERSION
  !error "DIST, OUTFILE and VERSION must be defined"
!endif

!define PRODUCT "Kettavo"
; The Start-menu name: the title and what the game trains, in Korean.
!define DISPLAY_NAME "Kettavo 리듬 기억 훈련"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${DISPLAY_NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
Icon "${DIST}\kettavo\kettavo.ico"
UninstallIcon "${DIST}\kettavo\kettavo.ico"
ShowInstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Korean font: Noto Sans CJK KR, SIL Open Font License 1.1"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

LoadLanguageFile "${NSISDIR}\Contrib\Language files\Korean.nlf"

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${DIST}\kettavo"
  ; The family's shared folder: its records outlive any one game.
  CreateDirectory "$INSTDIR\shared\session_logs"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${DISPLAY_NAME}.lnk" "$INSTDIR\kettavo\kettavo.exe" "" \
    "$INSTDIR\kettavo\kettavo.ico" 0
  ; For caregivers: the game opened on its records view.
  CreateShortCut "$SMPROGRAMS\${DISPLAY_NAME} - 기록 보기.lnk" "$INSTDIR\kettavo\kettavo.exe" \
    "--records" "$INSTDIR\kettavo\kettavo.ico" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kettavo\kettavo.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${DISPLAY_NAME}.lnk"
  Delete "$SMPROGRAMS\${DISPLAY_NAME} - 기록 보기.lnk"
  RMDir /r "$INSTDIR\kettavo"
  Delete "$INSTDIR\uninstall.exe"
  ; shared\ keeps the session records; the folders go only if they are empty.
  RMDir "$INSTDIR\shared\session_logs"
  RMDir "$INSTDIR\shared"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
