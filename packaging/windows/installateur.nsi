; Installer for Convertisseur ONDE, built by windows.sh with makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSOURCE=dir -DICONE=file.ico
;            -DLICENCE=LICENCE.txt -DSORTIE=setup.exe installateur.nsi
; SOURCE holds the stripped programs and the texts that ship with them.

Unicode true
; The programs are 64-bit; so is the installer (Debian's Wine runs only 64-bit ones).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; Program Files and HKLM: the whole machine gets the program.
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUIT "Convertisseur ONDE"
!define EDITEUR "L'équipe du Convertisseur ONDE"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\ConvertisseurONDE"
!define RACCOURCI "$SMPROGRAMS\${PRODUIT}.lnk"

Name "${PRODUIT}"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\${PRODUIT}"
BrandingText "${PRODUIT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUIT}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation du ${PRODUIT}"
VIAddVersionKey /LANG=1036 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Licence MIT ; Qt sous licence LGPL-3"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
; NSIS's French pages say « de Convertisseur ONDE »: ours say « du ».
!define MUI_WELCOMEPAGE_TITLE "Installation du ${PRODUIT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Ce programme va installer le ${PRODUIT} sur votre ordinateur : la fenêtre de conversion, avec son entrée dans le menu Démarrer, et la commande onde2carnet.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!define MUI_FINISHPAGE_TITLE "Le ${PRODUIT} est installé"
!define MUI_FINISHPAGE_TEXT "Vous le trouverez dans le menu Démarrer.$\r$\n$\r$\nCliquez sur Fermer pour quitter le programme d'installation."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Le ${PRODUIT} va être supprimé de cet ordinateur. Les carnets d'adresses que vous avez créés et vos réglages personnels sont conservés."
!define MUI_LICENSEPAGE_TEXT_TOP "Le programme est sous licence MIT ; Qt, qu'il contient, sous licence LGPL-3."
; The installer runs elevated: the program is started through the shell, as the
; user, so that it does not take administrator rights with it.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Lancer le ${PRODUIT}"
!define MUI_FINISHPAGE_RUN_FUNCTION LancerProgramme

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; A new version goes where the previous one is.
  ReadRegStr $0 HKLM "${CLE_DESINSTALLATION}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function LancerProgramme
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\convertisseur.exe"'
FunctionEnd

Section "${PRODUIT}" SectionProgramme
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${SOURCE}\convertisseur.exe"
  File "${SOURCE}\onde2carnet.exe"
  File "${SOURCE}\LISEZMOI.txt"
  File "${SOURCE}\LICENCE.txt"
  SetOutPath "$INSTDIR\licences"
  File /r "${SOURCE}\licences\*.*"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\desinstaller.exe"
  CreateShortCut "${RACCOURCI}" "$INSTDIR\convertisseur.exe" "" "$INSTDIR\convertisseur.exe" 0 \
    SW_SHOWNORMAL "" "Convertir une extraction ONDE en carnet d'adresses"

  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayName" "${PRODUIT}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\convertisseur.exe,0"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKLM "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  Delete "${RACCOURCI}"
  Delete "$INSTDIR\convertisseur.exe"
  Delete "$INSTDIR\onde2carnet.exe"
  Delete "$INSTDIR\LISEZMOI.txt"
  Delete "$INSTDIR\LICENCE.txt"
  ; An installed program keeps its settings in the user's AppData, which stays; a
  ; settings file copied beside it by hand would keep the folder from going.
  Delete "$INSTDIR\convertisseur.ini"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CLE_DESINSTALLATION}"
SectionEnd
