# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer of Зумбарок, made by scripts/build-windows:
#   makensis -DVERSION=1.2.0 -DSTAGE=<the game's folder> -DICON=<zumbarok.ico>
#            -DMUTEX=<the running game's mutex> -DOUTFILE=<installer.exe>
#            [-DSIGN=<command that signs the file named by its last argument>]
#            zumbarok.nsi
# A per-user installation, without administrator rights: the game goes to
# %LOCALAPPDATA%\Programs\Zumbarok, a Start menu entry with its icon to the
# user's Start menu, and its uninstaller to "Apps and features" (HKCU).  The
# uninstaller removes every file the installer put there, and nothing else:
# the player's bulls.cfg (in %APPDATA%\Zumbarok, or wherever the player
# keeps it) stays.
# Neither replaces nor removes anything while the game runs: each asks the
# player to close it first (Retry or Cancel), and silently (/S) each ends
# with exit code 2 instead, having changed nothing.
# The installer speaks the language of the Windows it runs on, Russian or
# English, and names the game in it: Зумбарок or Zumbarok.

Target amd64-unicode
Unicode true
ManifestDPIAware true
ManifestSupportedOS Win10
RequestExecutionLevel user
SetCompressor /SOLID lzma
# A file that cannot be written stops the installation (Retry or Cancel);
# it is never skipped.
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define APPKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zumbarok"
!define PUBLISHER "Zumbarok team"

# The installer and its uninstaller signed as they are written.
!ifdef SIGN
  !finalize '${SIGN} "%1"'
  !uninstfinalize '${SIGN} "%1"'
!endif

Name "$(AppName)"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zumbarok"
InstallDirRegKey HKCU "${APPKEY}" "InstallLocation"
BrandingText "$(AppName) ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Зумбарок"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Зумбарок: установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "GNU GPL 3 или более поздняя"
VIAddVersionKey /LANG=1033 "ProductName" "Zumbarok"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "Zumbarok Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU GPL 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zumbarok.exe"

!insertmacro MUI_PAGE_WELCOME
# The GPL asks for no acceptance to run the program: the page tells what
# it is, and goes on with Next.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceNote)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

LangString AppName ${LANG_RUSSIAN} "Зумбарок"
LangString AppName ${LANG_ENGLISH} "Zumbarok"
LangString LicenceNote ${LANG_RUSSIAN} "Зумбарок — свободная программа: чтобы играть, принимать эту лицензию не нужно. Она говорит, на каких условиях игру можно распространять и изменять. Нажмите «Далее»."
LangString LicenceNote ${LANG_ENGLISH} "Zumbarok is free software: you need not accept this licence to play. It says on which terms you may share and change the game. Click Next to continue."
LangString RunsInstall ${LANG_RUSSIAN} "Зумбарок сейчас запущен, и его файлы нельзя заменить.$\r$\n$\r$\nЗакройте игру и повторите попытку, или отмените установку."
LangString RunsInstall ${LANG_ENGLISH} "Zumbarok is running, and its files cannot be replaced.$\r$\n$\r$\nClose the game and retry, or cancel the installation."
LangString RunsUninstall ${LANG_RUSSIAN} "Зумбарок сейчас запущен, и его файлы нельзя удалить.$\r$\n$\r$\nЗакройте игру и повторите попытку, или отмените удаление."
LangString RunsUninstall ${LANG_ENGLISH} "Zumbarok is running, and its files cannot be removed.$\r$\n$\r$\nClose the game and retry, or cancel the removal."

# The files the installer puts into the game's folder, for both sides.
!macro GAME_FILES DO
  !insertmacro ${DO} "zumbarok.exe"
  !insertmacro ${DO} "zumbhelp.hlp"
  !insertmacro ${DO} "zumbhelp.en.hlp"
  !insertmacro ${DO} "LICENSE.txt"
  !insertmacro ${DO} "OFL.txt"
!macroend
!macro INSTALL_FILE NAME
  File "${STAGE}/${NAME}"
!macroend
!macro REMOVE_FILE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

# Whether the game runs (the installer's copy and the uninstaller's): $R0 is
# 1 when it does.  The game holds its mutex while it runs; a game that holds
# none (a version older than this installer) still holds its executable,
# which cannot then be opened for writing.
!macro RUNNING_CHECKS UN MESSAGE
  Function ${UN}GameRuns
    StrCpy $R0 0
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\${MUTEX}") p .r1'
    ${If} $1 P<> 0
      System::Call 'kernel32::CloseHandle(p r1)'
      StrCpy $R0 1
    ${ElseIf} ${FileExists} "$INSTDIR\zumbarok.exe"
      ClearErrors
      FileOpen $1 "$INSTDIR\zumbarok.exe" a
      ${If} ${Errors}
        StrCpy $R0 1
      ${Else}
        FileClose $1
      ${EndIf}
    ${EndIf}
  FunctionEnd

  # Returns once the game does not run; ends the installation, with exit
  # code 2 and nothing changed, when the player cancels (a silent run
  # cancels at once).
  Function ${UN}UntilTheGameIsClosed
    ${Do}
      Call ${UN}GameRuns
      ${If} $R0 = 0
        Return
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${MESSAGE})" /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro RUNNING_CHECKS "" RunsInstall
!insertmacro RUNNING_CHECKS "un." RunsUninstall

# Asked at once, before the pages, and again just before the first file is
# written: the game may have been started meanwhile.
Function .onInit
  Call UntilTheGameIsClosed
FunctionEnd

Function un.onInit
  Call un.UntilTheGameIsClosed
FunctionEnd

Section "Install"
  SetShellVarContext current
  Call UntilTheGameIsClosed
  SetOutPath "$INSTDIR"
  !insertmacro GAME_FILES INSTALL_FILE
  WriteUninstaller "$INSTDIR\uninstall.exe"
  # The Start menu entry carries the game's name in the installer's
  # language; the one an earlier installation made in the other goes.
  ReadRegStr $0 HKCU "${APPKEY}" "StartMenuEntry"
  ${If} $0 != ""
  ${AndIf} $0 != "$(AppName)"
    Delete "$SMPROGRAMS\$0.lnk"
  ${EndIf}
  CreateShortcut "$SMPROGRAMS\$(AppName).lnk" "$INSTDIR\zumbarok.exe" "" "$INSTDIR\zumbarok.exe" 0
  WriteRegStr HKCU "${APPKEY}" "DisplayName" "$(AppName)"
  WriteRegStr HKCU "${APPKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${APPKEY}" "DisplayIcon" "$INSTDIR\zumbarok.exe,0"
  WriteRegStr HKCU "${APPKEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${APPKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${APPKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${APPKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${APPKEY}" "StartMenuEntry" "$(AppName)"
  WriteRegDWORD HKCU "${APPKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${APPKEY}" "NoRepair" 1
  # What "Apps and features" shows as the game's size, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${APPKEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.UntilTheGameIsClosed
  # The executable first: should it still be held, nothing else is gone.
  Delete "$INSTDIR\zumbarok.exe"
  ${If} ${FileExists} "$INSTDIR\zumbarok.exe"
    SetErrorLevel 2
    Abort "$(RunsUninstall)"
  ${EndIf}
  ReadRegStr $0 HKCU "${APPKEY}" "StartMenuEntry"
  ${If} $0 == ""
    StrCpy $0 "$(AppName)"
  ${EndIf}
  Delete "$SMPROGRAMS\$0.lnk"
  !insertmacro GAME_FILES REMOVE_FILE
  Delete "$INSTDIR\uninstall.exe"
  # Only when empty: a bulls.cfg the player keeps in the game's folder stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${APPKEY}"
SectionEnd
