# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer of Зумбарок, made by scripts/build-windows:
#   makensis -DVERSION=1.2.0 -DSTAGE=<the game's folder> -DICON=<zumbarok.ico>
#            -DOUTFILE=<installer.exe> zumbarok.nsi
# A per-user installation, without administrator rights: the game goes to
# %LOCALAPPDATA%\Programs\Zumbarok, a Start menu entry with its icon to the
# user's Start menu, and its uninstaller to "Apps and features" (HKCU).  The
# uninstaller removes every file the installer put there, and nothing else:
# the player's bulls.cfg (in %APPDATA%\Zumbarok, or wherever the player
# keeps it) stays.

Target amd64-unicode
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define APPNAME "Зумбарок"
!define APPKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zumbarok"

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zumbarok"
InstallDirRegKey HKCU "${APPKEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "${APPNAME}: установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "GNU GPL 3 или более поздняя"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zumbarok.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}/zumbarok.exe"
  File "${STAGE}/zumbhelp.hlp"
  File "${STAGE}/zumbhelp.en.hlp"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\zumbarok.exe" "" "$INSTDIR\zumbarok.exe" 0
  WriteRegStr HKCU "${APPKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${APPKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${APPKEY}" "DisplayIcon" "$INSTDIR\zumbarok.exe,0"
  WriteRegStr HKCU "${APPKEY}" "Publisher" "Zumbarok team"
  WriteRegStr HKCU "${APPKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${APPKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${APPKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${APPKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${APPKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  Delete "$INSTDIR\zumbarok.exe"
  Delete "$INSTDIR\zumbhelp.hlp"
  Delete "$INSTDIR\zumbhelp.en.hlp"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  # Only when empty: a bulls.cfg the player keeps in the game's folder stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${APPKEY}"
SectionEnd
