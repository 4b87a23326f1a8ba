; The Windows installer of ZRK mossKeel, built by scripts/package.sh:
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DOUTFILE=FILE packaging/installer.nsi
; STAGE holds the files of the zip package. mossKeel.dll goes into the VST 2 folder the
; user picks ($INSTDIR; /D= in silent mode); the manual, the licences, the factory bank, the
; command-line tools (an optional component) and the uninstaller go into a folder of their
; own below Program Files.
;
; An update never removes the working plug-in before the new one is in place: the new DLL is
; written under a temporary name beside the old one and then takes its name. A DLL that a
; running host has loaded cannot be deleted or overwritten, but it can be renamed: it is moved
; aside and deleted when Windows restarts, and the host loads the new one when it next starts.
;
; Exit codes (setup and uninstaller, also with /S):
;   0     done
;   1     cancelled by the user
;   2     stopped by an error; nothing was changed
;   3     the plug-in folder is not usable (not a full path, no such drive, cannot be created
;         or written); nothing was changed
;   4     a newer version is installed; nothing was changed (/DOWNGRADE installs it anyway)
;   3010  done, but a running program holds the earlier mossKeel.dll: it was moved aside and is
;         removed when Windows restarts (restart the host to use the new version)
; The same version again installs it again (a repair); with /S that asks nothing.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "Sections.nsh"

!define PRODUCT "ZRK mossKeel"
!define VENDOR "Quillfen"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZRK mossKeel"
; Where the plug-in keeps the memory slots and the meter preferences.
!define SETTINGS_KEY "SOFTWARE\Quillfen\ZRKMK1"
!define VENDOR_KEY "SOFTWARE\Quillfen"
!define DOCS_DIR "$PROGRAMFILES64\Quillfen\ZRK mossKeel"
!define MANUAL "mossKeel-manual.html"
!define BANK "mossKeel-factory.zrb"
!define DLL "mossKeel.dll"
!define EXIT_FAILED 2
!define EXIT_BAD_FOLDER 3
!define EXIT_NEWER_INSTALLED 4
!define EXIT_RESTART_NEEDED 3010

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The default folder; an earlier install's folder takes its place.
InstallDir "$PROGRAMFILES64\VSTPlugins"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "VstFolder"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${VENDOR}"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION} VST 2 plug-in (64-bit) and its manual.$\r$\n$\r$\nClose your audio host before you continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
Page custom VstFolderPage VstFolderPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $INSTDIR.$\r$\n$\r$\nLet your host rescan its plug-in folders; it lists the plug-in as $\"${PRODUCT}$\"."
!define MUI_FINISHPAGE_TEXT_REBOOT "${PRODUCT} ${VERSION} is installed in $INSTDIR, but a running program still has the earlier mossKeel.dll loaded. Restart that program to use the new version; the earlier file is removed when Windows restarts."
; The host needs a restart, Windows does not: the earlier file just waits for its removal.
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
!define MUI_FINISHPAGE_SHOWREADME "${DOCS_DIR}\${MANUAL}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the manual"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var FolderBox
Var EarlierFolder   ; the VST 2 folder of an earlier install ("" when none)
Var EarlierVersion

; --- checks shared by the pages, silent mode and the uninstaller ----------------------------
; FolderProblem FOLDER -> "" when FOLDER can hold the plug-in, else what is wrong with it.
!macro FolderProblemFunction PREFIX
Function ${PREFIX}FolderProblem
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 2
  StrCpy $2 $0 1 2
  ${If} $1 == "\\"
    ${GetRoot} $0 $1
    ${IfNot} ${FileExists} "$1\*.*"
      StrCpy $0 "The network folder $1 cannot be reached."
      Goto done
    ${EndIf}
  ${ElseIf} $2 == "\"
  ${AndIf} $1 != ""
    StrCpy $1 $0 1 1
    ${If} $1 != ":"
      StrCpy $0 "$0 is not a full path: give one that starts with a drive (C:\...)."
      Goto done
    ${EndIf}
    StrCpy $1 $0 3
    ${IfNot} ${FileExists} "$1*.*"
      StrCpy $1 $0 2
      StrCpy $0 "There is no drive $1."
      Goto done
    ${EndIf}
  ${Else}
    StrCpy $0 "$0 is not a full path: give one that starts with a drive (C:\...)."
    Goto done
  ${EndIf}
  StrCpy $0 ""
done:
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro FolderProblemFunction ""

; FullFolder FOLDER -> FOLDER as one spelling (no "." or "..", no trailing backslash), so that
; the same folder always compares equal to itself.
Function FullFolder
  Exch $0
  Push $1
  System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0)'
  ${If} $1 != ""
    StrCpy $0 $1
  ${EndIf}
  ${DoWhile} $0 != ""
    StrCpy $1 $0 1 -1
    ${If} $1 != "\"
    ${OrIf} $0 == "\"
      ${ExitDo}
    ${EndIf}
    StrLen $1 $0
    ${If} $1 <= 3  ; a drive's root keeps its backslash
      ${ExitDo}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

; DllInUse FILE -> 1 when FILE exists and a running program holds it (it cannot be opened
; for writing), else 0.
!macro DllInUseFunction PREFIX
Function ${PREFIX}DllInUse
  Exch $0
  Push $1
  ${If} ${FileExists} "$0"
    ClearErrors
    FileOpen $1 "$0" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $1
      StrCpy $0 0
    ${EndIf}
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro DllInUseFunction ""
!insertmacro DllInUseFunction "un."

; MoveAside FILE: a file that cannot be deleted now (a loaded DLL) gets another name in its
; folder, so that no host finds it, and is deleted when Windows restarts. Sets the reboot flag.
; Returns 1 when FILE is gone from its place (deleted or moved aside), else 0.
!macro MoveAsideFunction PREFIX
Function ${PREFIX}MoveAside
  Exch $0
  Push $1
  Push $2
  ClearErrors
  Delete "$0"
  ${IfNot} ${Errors}
    StrCpy $0 1
    Goto done
  ${EndIf}
  StrCpy $1 "$0.old"
  Delete "$1"
  ${If} ${FileExists} "$1"  ; an earlier one is still held too
    ${GetParent} "$0" $2
    GetTempFileName $1 "$2"
    Delete "$1"
  ${EndIf}
  ClearErrors
  Rename "$0" "$1"
  ${If} ${Errors}
    Delete /REBOOTOK "$0"
    StrCpy $0 0
  ${Else}
    Delete /REBOOTOK "$1"
    StrCpy $0 1
  ${EndIf}
done:
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro MoveAsideFunction ""
!insertmacro MoveAsideFunction "un."

; The folder part of the command line: /D=FOLDER, last (also taken in quotes). The setup
; itself replaces a /D= folder on a drive that does not exist, or one that is not a full path,
; with the earlier one, so the folder is read here from the command line as given.
Function CommandLineFolder
  Push $0
  Push $1
  Push $2
  System::Call 'kernel32::GetCommandLineW() t .r0'
  StrLen $1 $0
  StrCpy $2 ""
  ${DoWhile} $1 > 0
    IntOp $1 $1 - 1
    StrCpy $2 $0 4 $1
    ${If} $2 S== " /D="
      IntOp $1 $1 + 4
      StrCpy $2 $0 "" $1
      ${ExitDo}
    ${EndIf}
    StrCpy $2 $0 5 $1
    ${If} $2 S== ' "/D='
      IntOp $1 $1 + 5
      StrCpy $2 $0 "" $1
      StrCpy $1 $2 "" -1
      ${If} $1 == '"'
        StrCpy $2 $2 -1
      ${EndIf}
      ${ExitDo}
    ${EndIf}
    StrCpy $2 ""
  ${Loop}
  Pop $1
  Pop $0
  Exch $2
FunctionEnd

Function .onInit
  SetRegView 64
  ReadRegStr $EarlierFolder HKLM "${UNINSTALL_KEY}" "VstFolder"
  ReadRegStr $EarlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  Call CommandLineFolder
  Pop $0
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
  Push $INSTDIR
  Call FolderProblem
  Pop $0
  ${If} $0 == ""
    Push $INSTDIR
    Call FullFolder
    Pop $INSTDIR
  ${ElseIf} ${Silent}
    SetErrorLevel ${EXIT_BAD_FOLDER}
    Quit
  ${EndIf}
  ${If} $EarlierFolder != ""
    Push $EarlierFolder
    Call FullFolder
    Pop $EarlierFolder
  ${EndIf}

  ; The same version again is a repair; an older one over a newer one is asked for.
  ${If} $EarlierVersion != ""
    ${VersionCompare} $EarlierVersion ${VERSION} $0
    ${If} $0 == 0
      MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${PRODUCT} ${VERSION} is already installed in $EarlierFolder.$\r$\n$\r$\nInstall it again?" /SD IDOK IDOK sameVersionAgain
        SetErrorLevel 1
        Quit
      sameVersionAgain:
    ${ElseIf} $0 == 1
      ${If} ${Silent}
        ${GetParameters} $1
        ClearErrors
        ${GetOptions} $1 "/DOWNGRADE" $2
        ${If} ${Errors}
          SetErrorLevel ${EXIT_NEWER_INSTALLED}
          Quit
        ${EndIf}
      ${Else}
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "A newer version of ${PRODUCT}, $EarlierVersion, is installed in $EarlierFolder.$\r$\n$\r$\nReplace it with the older version ${VERSION}?" IDYES downgrade
          SetErrorLevel 1
          Quit
        downgrade:
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel ${EXIT_RESTART_NEEDED}
  ${EndIf}
FunctionEnd

; ProgramsHolding FILE -> the names of the running programs that have FILE loaded, as
; "host.exe, other.exe" ("" when none is found: the system may not list another account's).
!macro ProgramsHoldingFunction PREFIX
Function ${PREFIX}ProgramsHolding
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $6 ""
  ; The processes (PROCESSENTRY32W: the id at byte 8, the program's name at 44), and for each
  ; its modules (MODULEENTRY32W: the full path at byte 560).
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r1'
  ${If} $1 != -1
    System::Alloc 568
    Pop $2
    System::Alloc 1080
    Pop $5
    System::Call '*$2(i 568)'
    System::Call 'kernel32::Process32FirstW(p r1, p r2) i .r7'
    ${DoWhile} $7 <> 0
      System::Call '*$2(i, i, i .r3)'
      System::Call 'kernel32::CreateToolhelp32Snapshot(i 8, i r3) p .r4'
      ${If} $4 != -1
        System::Call '*$5(i 1080)'
        System::Call 'kernel32::Module32FirstW(p r4, p r5) i .r8'
        ${DoWhile} $8 <> 0
          IntPtrOp $7 $5 + 560
          System::Call '*$7(&w260 .r7)'
          ${If} $7 == $0
            IntPtrOp $7 $2 + 44
            System::Call '*$7(&w260 .r7)'
            ${If} $6 == ""
              StrCpy $6 $7
            ${Else}
              StrCpy $6 "$6, $7"
            ${EndIf}
            ${ExitDo}
          ${EndIf}
          System::Call 'kernel32::Module32NextW(p r4, p r5) i .r8'
        ${Loop}
        System::Call 'kernel32::CloseHandle(p r4)'
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r1, p r2) i .r7'
    ${Loop}
    System::Free $5
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 $6
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro ProgramsHoldingFunction ""
!insertmacro ProgramsHoldingFunction "un."

; Tells about a DLL that a running program holds, with a retry for when it is closed.
; Returns "ignore" (go on: it is moved aside and removed at restart), "abort" or "free".
!macro AskWhileInUseFunction PREFIX
Function ${PREFIX}AskWhileInUse
  Exch $0  ; the file
again:
  Push $0
  Call ${PREFIX}DllInUse
  Pop $1
  ${If} $1 == 0
    StrCpy $0 "free"
    Goto done
  ${EndIf}
  Push $0
  Call ${PREFIX}ProgramsHolding
  Pop $1
  ${If} $1 == ""
    StrCpy $1 "a running program (your audio host)"
  ${EndIf}
  MessageBox MB_ABORTRETRYIGNORE|MB_ICONEXCLAMATION "$0 is in use: $1 has ${PRODUCT} loaded.$\r$\n$\r$\nClose it, then choose Retry.$\r$\nIgnore goes on anyway: the file in use is moved aside and removed when Windows restarts.$\r$\nAbort stops here and changes nothing." /SD IDIGNORE IDRETRY again IDIGNORE ignore
  StrCpy $0 "abort"
  Goto done
ignore:
  StrCpy $0 "ignore"
done:
  Exch $0
FunctionEnd
!macroend
!insertmacro AskWhileInUseFunction ""
!insertmacro AskWhileInUseFunction "un."

; --- the VST 2 folder page: the usual folders and the earlier install's, or any other ---
Function AddFolderChoice  ; folder on the stack; skipped when empty or already listed
  Exch $0
  ${If} $0 != ""
    SendMessage $FolderBox ${CB_FINDSTRINGEXACT} -1 "STR:$0" $1
    ${If} $1 = ${CB_ERR}
      ${NSD_CB_AddString} $FolderBox "$0"
    ${EndIf}
  ${EndIf}
  Pop $0
FunctionEnd

Function VstFolderPage
  !insertmacro MUI_HEADER_TEXT "VST 2 plug-in folder" "Choose where your host looks for 64-bit VST 2 plug-ins."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 36u "mossKeel.dll will be installed into this folder. Pick one of the usual folders, the folder of an earlier install, or any folder that your host scans (its plug-in settings list them)."
  Pop $0
  ${NSD_CreateComboBox} 0 42u 78% 12u "$INSTDIR"
  Pop $FolderBox
  Push $EarlierFolder
  Call AddFolderChoice
  Push "$PROGRAMFILES64\VSTPlugins"
  Call AddFolderChoice
  Push "$PROGRAMFILES64\Steinberg\VstPlugins"
  Call AddFolderChoice
  ${NSD_SetText} $FolderBox "$INSTDIR"  ; adding the choices clears the field
  ${NSD_CreateBrowseButton} 80% 41u 20% 14u "Browse..."
  Pop $0
  ${NSD_OnClick} $0 BrowseForFolder
  ${NSD_CreateLabel} 0 64u 100% 24u "The manual, the licences, the factory bank and the uninstaller go into ${DOCS_DIR}."
  Pop $0
  nsDialogs::Show
FunctionEnd

Function BrowseForFolder
  Pop $0
  ${NSD_GetText} $FolderBox $1
  nsDialogs::SelectFolderDialog "Choose the VST 2 plug-in folder" "$1"
  Pop $1
  ${If} $1 != error
    ${NSD_SetText} $FolderBox "$1"
  ${EndIf}
FunctionEnd

Function VstFolderPageLeave
  ${NSD_GetText} $FolderBox $0
  ${If} $0 == ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "Please choose a folder for the plug-in."
    Abort
  ${EndIf}
  Push $0
  Call FolderProblem
  Pop $1
  ${If} $1 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$1"
    Abort
  ${EndIf}
  Push $0
  Call FullFolder
  Pop $INSTDIR
  ; A host that has the plug-in loaded: said here, while the user can still close it.
  Push "$INSTDIR\${DLL}"
  Call AskWhileInUse
  Pop $1
  ${If} $1 == "abort"
    Abort
  ${EndIf}
  ${If} $EarlierFolder != ""
  ${AndIf} $EarlierFolder != $INSTDIR
    Push "$EarlierFolder\${DLL}"
    Call AskWhileInUse
    Pop $1
    ${If} $1 == "abort"
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; --- installing -----------------------------------------------------------------------
; Stops the install with a message; what was written so far under temporary names goes.
!macro StopInstall CODE MESSAGE
  Delete "$INSTDIR\${DLL}.new"
  MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
  SetErrorLevel ${CODE}
  Abort "${MESSAGE}"
!macroend

; Writes a file and stops when it could not be written (no Abort/Retry/Ignore question, so
; that an ignored failure is never taken for an install).
!macro WriteChecked SOURCE TARGET CODE
  ClearErrors
  File "/oname=${TARGET}" "${SOURCE}"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "${TARGET}"
    !insertmacro StopInstall ${CODE} "${TARGET} could not be written. Nothing was changed."
  ${EndIf}
!macroend

Section "${PRODUCT} (VST 2 plug-in)" SectionPlugin
  SectionIn RO
  SetOverwrite try
  Push $INSTDIR
  Call FolderProblem
  Pop $0
  ${If} $0 != ""
    !insertmacro StopInstall ${EXIT_BAD_FOLDER} "$0"
  ${EndIf}
  ClearErrors
  CreateDirectory "$INSTDIR"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR\*.*"
    !insertmacro StopInstall ${EXIT_BAD_FOLDER} "The folder $INSTDIR could not be created. Nothing was changed."
  ${EndIf}
  ; The new DLL beside the old one, under a temporary name: the old one stays until it is in place.
  Delete "$INSTDIR\${DLL}.new"
  !insertmacro WriteChecked "${STAGE}\${DLL}" "$INSTDIR\${DLL}.new" ${EXIT_BAD_FOLDER}
  CreateDirectory "${DOCS_DIR}"
  !insertmacro WriteChecked "${STAGE}\${MANUAL}" "${DOCS_DIR}\${MANUAL}" ${EXIT_FAILED}
  !insertmacro WriteChecked "${STAGE}\${BANK}" "${DOCS_DIR}\${BANK}" ${EXIT_FAILED}
  !insertmacro WriteChecked "${STAGE}\LICENSE.txt" "${DOCS_DIR}\LICENSE.txt" ${EXIT_FAILED}
  !insertmacro WriteChecked "${STAGE}\THIRD-PARTY-LICENSES.txt" "${DOCS_DIR}\THIRD-PARTY-LICENSES.txt" ${EXIT_FAILED}
SectionEnd

Section "Command-line tools (mkpreset, mkhost)" SectionTools
  SetOverwrite try
  !insertmacro WriteChecked "${STAGE}\mkpreset.exe" "${DOCS_DIR}\mkpreset.exe" ${EXIT_FAILED}
  !insertmacro WriteChecked "${STAGE}\mkhost.exe" "${DOCS_DIR}\mkhost.exe" ${EXIT_FAILED}
SectionEnd

LangString DESC_SectionPlugin ${LANG_ENGLISH} "The plug-in, its manual, the licences and the factory bank."
LangString DESC_SectionTools ${LANG_ENGLISH} "mkpreset converts presets and banks to and from the .fxp and .fxb files hosts load; mkhost loads, renders and tests the plug-in without a host. Both run in a command prompt, in ${DOCS_DIR}."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPlugin} $(DESC_SectionPlugin)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionTools} $(DESC_SectionTools)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Everything new is written: now the new DLL takes the old one's place.
Section "-Replace"
  ${IfNot} ${SectionIsSelected} ${SectionTools}
    Delete "${DOCS_DIR}\mkpreset.exe"
    Delete "${DOCS_DIR}\mkhost.exe"
  ${EndIf}
  Push "$INSTDIR\${DLL}"
  Call MoveAside
  Pop $0
  ClearErrors
  Rename /REBOOTOK "$INSTDIR\${DLL}.new" "$INSTDIR\${DLL}"
  ${If} ${Errors}
    !insertmacro StopInstall ${EXIT_FAILED} "$INSTDIR\${DLL} could not be replaced."
  ${EndIf}
  ${If} ${RebootFlag}
    DetailPrint "A running program holds the earlier ${DLL}: it is removed when Windows restarts."
  ${EndIf}
  ; An earlier install elsewhere: its DLL goes, so that the host does not list the plug-in twice.
  ${If} $EarlierFolder != ""
  ${AndIf} $EarlierFolder != $INSTDIR
    Push "$EarlierFolder\${DLL}"
    Call MoveAside
    Pop $0
    RMDir "$EarlierFolder"  ; only when nothing else is in it
  ${EndIf}
  WriteUninstaller "${DOCS_DIR}\Uninstall.exe"

  ; The entry under Add/Remove Programs (Apps & features).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${DOCS_DIR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "VstFolder" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${DOCS_DIR}\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${DOCS_DIR}\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "${DOCS_DIR}" "/S=0K" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=${DLL} /S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; --- uninstalling ---------------------------------------------------------------------
Function un.onInit
  SetRegView 64
FunctionEnd

Function un.onUninstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel ${EXIT_RESTART_NEEDED}
  ${EndIf}
FunctionEnd

; $INSTDIR is the uninstaller's own folder here; the plug-in's folder is in the entry.
Section "Uninstall"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "VstFolder"
  ${If} $0 != ""
    ; A host that has the plug-in loaded: the user may close it, or the DLL goes at restart.
    Push "$0\${DLL}"
    Call un.AskWhileInUse
    Pop $1
    ${If} $1 == "abort"
      SetErrorLevel 1
      Abort "${PRODUCT} stays installed."
    ${EndIf}
    Push "$0\${DLL}"
    Call un.MoveAside
    Pop $1
    Delete "$0\${DLL}.new"
    RMDir "$0"  ; only when nothing else is in it
    ${If} ${RebootFlag}
      DetailPrint "A running program holds $0\${DLL}: it is removed when Windows restarts."
      MessageBox MB_OK|MB_ICONINFORMATION "A running program still has $0\${DLL} loaded. The file is removed when Windows restarts; no host finds it until then." /SD IDOK
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\${MANUAL}"
  Delete "$INSTDIR\${BANK}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-LICENSES.txt"
  Delete "$INSTDIR\mkpreset.exe"
  Delete "$INSTDIR\mkhost.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\Quillfen"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The memory slots and meter preferences are the user's: removed only when asked (a silent
  ; uninstall keeps them). An ordinary account's slots live in its own HKCU.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove the memory slots A and B and the meter preferences of ${PRODUCT}?$\r$\n$\r$\nKeep them if you will install ${PRODUCT} again." /SD IDNO IDNO keepSettings
    DeleteRegKey HKLM "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKLM "${VENDOR_KEY}"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "${VENDOR_KEY}"
  keepSettings:
SectionEnd
