# Desktop integration, man page and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(ONDE_PAQUET_DIR ${CMAKE_CURRENT_LIST_DIR})

if(ONDE_BUILD_UI)
  install(FILES ${ONDE_PAQUET_DIR}/convertisseur.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(ONDE_ICONES ${PROJECT_SOURCE_DIR}/src/ui/ressources)
  install(FILES ${ONDE_ICONES}/icone.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
    RENAME convertisseur.png)
  install(FILES ${ONDE_ICONES}/icone.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME convertisseur.svg)
endif()

# The man pages carry the project's version; Debian wants them compressed.
set(ONDE_PAGES_MAN onde2carnet.1)
if(ONDE_BUILD_UI)
  list(APPEND ONDE_PAGES_MAN convertisseur.1)
endif()
find_program(ONDE_GZIP gzip REQUIRED)
set(pages_compressees)
foreach(page ${ONDE_PAGES_MAN})
  set(page_finale ${CMAKE_BINARY_DIR}/packaging/${page})
  configure_file(${ONDE_PAQUET_DIR}/${page} ${page_finale} @ONLY)
  add_custom_command(
    OUTPUT ${page_finale}.gz
    COMMAND ${ONDE_GZIP} -9 -n -c ${page_finale} > ${page_finale}.gz
    DEPENDS ${page_finale}
    VERBATIM)
  list(APPEND pages_compressees ${page_finale}.gz)
  install(FILES ${page_finale}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(onde_pages_man ALL DEPENDS ${pages_compressees})

# What Debian wants beside a package: its copyright in the machine-readable format and
# its changelog, compressed without a timestamp.
set(ONDE_DOC ${CMAKE_INSTALL_DATADIR}/doc/convertisseur-onde)
install(FILES ${ONDE_PAQUET_DIR}/copyright DESTINATION ${ONDE_DOC})
set(changelog_compresse ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_compresse}
  COMMAND ${ONDE_GZIP} -9 -n -c ${ONDE_PAQUET_DIR}/changelog > ${changelog_compresse}
  DEPENDS ${ONDE_PAQUET_DIR}/changelog
  VERBATIM)
add_custom_target(onde_changelog ALL DEPENDS ${changelog_compresse})
install(FILES ${changelog_compresse} DESTINATION ${ONDE_DOC})

# The DejaVu fonts that the class sheets carry inside the program.
install(FILES ${ONDE_LICENCE_DEJAVU} DESTINATION ${ONDE_DOC} RENAME licence-polices-dejavu.txt)

# What software centres show of the program.
if(ONDE_BUILD_UI)
  install(FILES ${ONDE_PAQUET_DIR}/fr.convertisseur_onde.Convertisseur.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME convertisseur-onde)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "L'équipe du Convertisseur ONDE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "extractions ONDE converties en carnets d'adresses LDIF ou vCard")
set(CPACK_PACKAGE_DESCRIPTION
  "Convertisseur ONDE lit une extraction CSV d'ONDE (responsables, élèves
répartis ou non répartis) et en fait un carnet d'adresses LDIF pour
Thunderbird ou Convergence, ou vCard 4.0 avec une carte par contact pour
Outlook. La fenêtre convertisseur et la commande onde2carnet font la même
conversion.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "L'équipe du Convertisseur ONDE <equipe@convertisseur-onde.fr>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://convertisseur-onde.fr/")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the Qt libraries the programs link to; the window also needs a
# platform plugin, which nothing links to, so that one is named in any case.
find_program(ONDE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ONDE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins")
endif()
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/paquet)
include(CPack)
