; The Windows installer, built by scripts/make-windows-installer.sh with makensis:
;   makensis -DVERSION=x.y.z -DFILES=<staged files> -DLICENSE_FILE=<LICENSE> -DOUTFILE=<setup.exe> Veltrane.nsi
; Installs for every user of the machine: the CLAP and VST3 plug-ins where hosts look for them, the
; standalone program and the renderer with a Start-menu entry, and the Essentials collection where
; the plug-in looks for installed collections (%PROGRAMDATA%\Veltrane). Each part can be left out.
; "setup.exe /S" installs silently; installing over an earlier version replaces its files. The
; uninstaller removes what was installed and never touches the user's own bank in %APPDATA%.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The release name ends in -setup.exe; the manifest asks for administrator rights anyway.
!pragma warning disable 9000

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Veltrane"
!define PUBLISHER "Orrinwood"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_BUNDLE "Veltrane.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

; The version resource of the installer (and of the uninstaller it writes).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ABORTWARNING
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later)."
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ; An upgrade goes where the earlier version went.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "CLAP plug-in" SecClap
  SetOutPath "$COMMONFILES64\CLAP"
  File "${FILES}\Veltrane.clap"
SectionEnd

Section "VST3 plug-in" SecVst3
  ; A bundle is replaced whole, so nothing of an earlier version stays inside it.
  RMDir /r "$COMMONFILES64\VST3\${VST3_BUNDLE}"
  SetOutPath "$COMMONFILES64\VST3"
  File /r "${FILES}\${VST3_BUNDLE}"
SectionEnd

Section "Standalone program and renderer" SecPrograms
  SetOutPath "$INSTDIR"
  File "${FILES}\Veltrane.exe"
  File "${FILES}\veltrane-render.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Veltrane.exe" "" "$INSTDIR\Veltrane.exe" 0
SectionEnd

Section "Essentials presets" SecEssentials
  ; $APPDATA is %PROGRAMDATA% here (shell context "all").
  SetOutPath "$APPDATA\${PRODUCT}"
  File "${FILES}\Essentials.vltb"
SectionEnd

Section "-Uninstaller"
  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENSE_FILE}"
  File "${FILES}\DejaVuFonts-LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; What is installed, for Programs and Features (in KiB; a missing part counts 0).
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  ${GetSize} "$COMMONFILES64\VST3\${VST3_BUNDLE}" "/S=0K" $4 $2 $3
  IntOp $1 $1 + $4
  ${GetSize} "$COMMONFILES64\CLAP" "/M=Veltrane.clap /S=0K /G=0" $4 $2 $3
  IntOp $1 $1 + $4
  ${GetSize} "$APPDATA\${PRODUCT}" "/M=Essentials.vltb /S=0K /G=0" $4 $2 $3
  IntOp $1 $1 + $4
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClap} "Veltrane.clap in $COMMONFILES64\CLAP, where CLAP hosts look."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3} "Veltrane.vst3 in $COMMONFILES64\VST3, where VST3 hosts look."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPrograms} "Veltrane.exe, which runs on its own, and veltrane-render.exe, which renders audio files; with a Start-menu entry."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecEssentials} "The Essentials collection of presets, offered by the plug-in's Import Expansion and by hosts' preset browsers."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Removes exactly what an installer of this product writes; the user's bank in %APPDATA% stays.
Section "Uninstall"
  Delete "$COMMONFILES64\CLAP\Veltrane.clap"
  RMDir "$COMMONFILES64\CLAP"
  RMDir /r "$COMMONFILES64\VST3\${VST3_BUNDLE}"
  RMDir "$COMMONFILES64\VST3"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$APPDATA\${PRODUCT}\Essentials.vltb"
  RMDir "$APPDATA\${PRODUCT}"
  Delete "$INSTDIR\Veltrane.exe"
  Delete "$INSTDIR\veltrane-render.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\DejaVuFonts-LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
