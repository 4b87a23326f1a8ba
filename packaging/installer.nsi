; The Windows installer of ZRK mossKeel, built by scripts/package.sh:
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DOUTFILE=FILE packaging/installer.nsi
; STAGE holds the files of the zip package. mossKeel.dll goes into the VST 2 folder the
; user picks ($INSTDIR; /D= in silent mode); the manual, the licences, the factory bank and
; the uninstaller go into a folder of their own below Program Files.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "ZRK mossKeel"
!define VENDOR "Quillfen"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZRK mossKeel"
; Where the plug-in keeps the memory slots and the meter preferences.
!define SETTINGS_KEY "SOFTWARE\Quillfen\ZRKMK1"
!define VENDOR_KEY "SOFTWARE\Quillfen"
!define DOCS_DIR "$PROGRAMFILES64\Quillfen\ZRK mossKeel"
!define MANUAL "mossKeel-manual.html"
!define BANK "mossKeel-factory.zrb"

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
Page custom VstFolderPage VstFolderPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $INSTDIR.$\r$\n$\r$\nLet your host rescan its plug-in folders; it lists the plug-in as $\"${PRODUCT}$\"."
!define MUI_FINISHPAGE_SHOWREADME "${DOCS_DIR}\${MANUAL}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the manual"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; --- the VST 2 folder page: the usual folders and the earlier install's, or any other ---
Var FolderBox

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
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "VstFolder"
  Push $0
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
  StrCpy $INSTDIR $0
FunctionEnd

; --- installing -----------------------------------------------------------------------
Section "Install"
  ; An earlier install elsewhere: its DLL goes, so that the host does not list the plug-in twice.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "VstFolder"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    Delete "$0\mossKeel.dll"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}\mossKeel.dll"
  SetOutPath "${DOCS_DIR}"
  File "${STAGE}\${MANUAL}"
  File "${STAGE}\${BANK}"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-LICENSES.txt"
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
  ${GetSize} "$INSTDIR" "/M=mossKeel.dll /S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; --- uninstalling ---------------------------------------------------------------------
; $INSTDIR is the uninstaller's own folder here; the plug-in's folder is in the entry.
Section "Uninstall"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "VstFolder"
  ${If} $0 != ""
    Delete "$0\mossKeel.dll"
    RMDir "$0"  ; only when nothing else is in it
  ${EndIf}
  Delete "$INSTDIR\${MANUAL}"
  Delete "$INSTDIR\${BANK}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-LICENSES.txt"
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
