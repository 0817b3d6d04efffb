; The Windows installer of ORMI, written by makensis (Debian's nsis) in the
; Windows build: `cmake --build build-windows --target ormi_installer`.
;
; The build passes in everything that is not fixed here, so that no path of the
; machine that builds it is written into the installer:
;   VERSION       the version of project() in CMakeLists.txt
;   FILE_VERSION  the same with four numbers, as Windows wants it
;   PROGRAM       the program to install (ormi.exe, self-contained, stripped)
;   SOURCE_DIR    the source tree, for the README and the bundled example
;   OUTFILE       the installer to write
;
; It installs for every user of the machine, by default in Program Files\ORMI,
; with the Add/Remove Programs entry and an uninstaller that removes exactly the
; files installed. `/S` installs or uninstalls silently, `/D=FOLDER` (last on the
; command line, unquoted) chooses the folder.

!ifndef VERSION | FILE_VERSION | PROGRAM | SOURCE_DIR | OUTFILE
  !error "makensis -DVERSION=... -DFILE_VERSION=... -DPROGRAM=... -DSOURCE_DIR=... -DOUTFILE=..."
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ORMI"
!define UNINSTALLER "disinstalla.exe"

Name "ORMI ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ORMI"
; Installing again proposes the folder of the installation there is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "ORMI ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductName" "ORMI"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileDescription" "Installazione di ORMI ${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "LegalCopyright" "Sviluppatori di ORMI"

Section "ORMI"
  SetOutPath "$INSTDIR"
  File "/oname=ormi.exe" "${PROGRAM}"
  File "/oname=README.md" "${SOURCE_DIR}/README.md"
  SetOutPath "$INSTDIR\examples"
  File "/oname=lettera.txt" "${SOURCE_DIR}/examples/lettera.txt"
  File "/oname=lettera.docx" "${SOURCE_DIR}/examples/lettera.docx"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ORMI"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Sviluppatori di ORMI"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ormi.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there is removed: files the user added, and the
; folders holding them, stay.
Section "Uninstall"
  Delete "$INSTDIR\ormi.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\examples\lettera.txt"
  Delete "$INSTDIR\examples\lettera.docx"
  RMDir "$INSTDIR\examples"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ; Last, so that the entry is gone once everything else is.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
