# Loaded by windows.sh through CMAKE_PROJECT_INCLUDE: what a Windows build adds to
# the programs from outside their CMakeLists: a fully static link, and each program's
# icon, version and manifest as Windows resources.
if(NOT WIN32)
  return()
endif()

enable_language(RC)
# No libgcc_s, libstdc++ or libwinpthread DLL to ship beside the programs.
add_link_options(-static)
# Debian's rcc, which serves the cross build, compresses with zstd; the Windows Qt
# has no zstd to read it back. qt_add_resources says so by itself, AUTORCC does not.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

set(ONDE_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(onde_ressources_windows cible description)
  if(NOT TARGET ${cible})
    return()
  endif()
  set(ONDE_RC_NOM ${cible})
  set(ONDE_RC_DESCRIPTION "${description}")
  set(ONDE_RC_ICONE "${ONDE_WINDOWS_ICONE}")
  set(ONDE_RC_MANIFESTE "${ONDE_WINDOWS_DIR}/programme.manifest")
  set(rc ${CMAKE_BINARY_DIR}/windows-ressources/${cible}.rc)
  configure_file(${ONDE_WINDOWS_DIR}/programme.rc.in ${rc} @ONLY)
  target_sources(${cible} PRIVATE ${rc})
  set_property(SOURCE ${rc} TARGET_DIRECTORY ${cible} APPEND PROPERTY
    OBJECT_DEPENDS "${ONDE_WINDOWS_ICONE};${ONDE_RC_MANIFESTE}")
endfunction()

function(onde_ressources_windows_toutes)
  onde_ressources_windows(convertisseur "Convertisseur ONDE")
  onde_ressources_windows(onde2carnet "Convertisseur ONDE en ligne de commande")
endfunction()

# The targets exist only once src/ has been read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL onde_ressources_windows_toutes)
