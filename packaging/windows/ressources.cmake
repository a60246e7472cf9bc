# What each Windows program carries as resources: its icon, its version information
# (which the window shows in its status bar) and its manifest.
# onde_ressources_windows(TARGET DESCRIPTION)

set(ONDE_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ONDE_WINDOWS_ICONE ${CMAKE_BINARY_DIR}/windows-ressources/icone.ico)

# The icon is made from the window's picture at build time: nothing generated in git.
find_program(ONDE_CONVERT convert)
find_program(ONDE_ICOTOOL icotool)
if(NOT ONDE_CONVERT OR NOT ONDE_ICOTOOL)
  message(FATAL_ERROR "convert ou icotool introuvable : installez imagemagick et icoutils "
                      "(packaging/windows/outils.sh)")
endif()
set(ONDE_ICONE_SOURCE ${PROJECT_SOURCE_DIR}/src/ui/ressources/icone.png)
add_custom_command(
  OUTPUT ${ONDE_WINDOWS_ICONE}
  COMMAND ${CMAKE_COMMAND} -DCONVERT=${ONDE_CONVERT} -DICOTOOL=${ONDE_ICOTOOL}
          -DSOURCE=${ONDE_ICONE_SOURCE} -DSORTIE=${ONDE_WINDOWS_ICONE}
          -P ${ONDE_WINDOWS_DIR}/icone.cmake
  DEPENDS ${ONDE_ICONE_SOURCE} ${ONDE_WINDOWS_DIR}/icone.cmake
  COMMENT "Icône Windows")
add_custom_target(onde_icone_windows DEPENDS ${ONDE_WINDOWS_ICONE})

function(onde_ressources_windows cible description)
  set(ONDE_RC_NOM ${cible})
  set(ONDE_RC_DESCRIPTION "${description}")
  set(ONDE_RC_ICONE "${ONDE_WINDOWS_ICONE}")
  set(ONDE_RC_MANIFESTE "${ONDE_WINDOWS_DIR}/programme.manifest")
  set(rc ${CMAKE_BINARY_DIR}/windows-ressources/${cible}.rc)
  configure_file(${ONDE_WINDOWS_DIR}/programme.rc.in ${rc} @ONLY)
  target_sources(${cible} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
    "${ONDE_WINDOWS_ICONE};${ONDE_RC_MANIFESTE}")
  add_dependencies(${cible} onde_icone_windows)
endfunction()
