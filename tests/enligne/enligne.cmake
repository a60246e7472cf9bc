# Included by tests/CMakeLists.txt. Label "enligne".
add_executable(test_trousseau ${CMAKE_CURRENT_SOURCE_DIR}/enligne/test_trousseau.cpp)
target_link_libraries(test_trousseau PRIVATE onde_trousseau GTest::gtest)
if(CMAKE_CROSSCOMPILING)
  # Under Wine, against its Credential Manager (packaging/windows/verifier.sh), with what
  # puts a password there for onde2carnet.exe; the rest drives Linux programs and servers.
  add_executable(memoriser_mot_de_passe
    ${CMAKE_CURRENT_SOURCE_DIR}/enligne/memoriser_mot_de_passe.cpp)
  target_link_libraries(memoriser_mot_de_passe PRIVATE onde_trousseau)
  return()
endif()
add_test(NAME enligne_Trousseau
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/enligne/trousseau_prive.sh $<TARGET_FILE:test_trousseau>)
set_tests_properties(enligne_Trousseau PROPERTIES
  LABELS enligne
  SKIP_RETURN_CODE 77
  TIMEOUT 300)

# onde2carnet --envoyer against Radicale, Xandikos and SabreDAV started by the tests
# themselves on the loopback (enligne.py, serveurs.py, sabredav.php; Debian's python3,
# radicale, xandikos, php-sabre-dav, php-sqlite3, python3-vobject, openssl, strace).
# Skipped (77) only when a tool that setup.sh installs is missing: a program whose online
# book is broken fails.
set(ONDE_PYTHON_SYSTEME /usr/bin/python3)
foreach(groupe Radicale Xandikos SabreDAV Decouverte RadicaleSeul Adresses)
  set(nom enligne_${groupe})
  if(EXISTS ${ONDE_PYTHON_SYSTEME})
    add_test(NAME ${nom}
      COMMAND ${ONDE_PYTHON_SYSTEME} ${CMAKE_CURRENT_SOURCE_DIR}/enligne/enligne.py ${groupe})
  else()
    add_test(NAME ${nom}
      COMMAND sh -c "echo 'IGNORÉ : ${ONDE_PYTHON_SYSTEME} absent (paquet python3)'; exit 77")
  endif()
  set_tests_properties(${nom} PROPERTIES
    LABELS enligne
    SKIP_RETURN_CODE 77
    ENVIRONMENT "ONDE2CARNET=$<TARGET_FILE:onde2carnet>;ONDE_EXEMPLES=${PROJECT_SOURCE_DIR}/examples;ONDE_DONNEES_ENLIGNE=${CMAKE_CURRENT_SOURCE_DIR}/data/enligne"
    TIMEOUT 900)
endforeach()

# The same cases with the window as the client, driven through its controls on the
# offscreen platform (tests/ui/fenetre_enligne.cpp), and what only the window does.
if(TARGET fenetre_enligne AND EXISTS ${ONDE_PYTHON_SYSTEME})
  foreach(groupe RadicaleFenetre XandikosFenetre SabreDAVFenetre DecouverteFenetre
      RadicaleSeulFenetre FenetreSeule)
    set(nom enligne_${groupe})
    add_test(NAME ${nom}
      COMMAND ${ONDE_PYTHON_SYSTEME} ${CMAKE_CURRENT_SOURCE_DIR}/enligne/enligne.py ${groupe})
    set_tests_properties(${nom} PROPERTIES
      LABELS enligne
      SKIP_RETURN_CODE 77
      ENVIRONMENT "ONDE2CARNET=$<TARGET_FILE:onde2carnet>;ONDE_FENETRE_ENLIGNE=$<TARGET_FILE:fenetre_enligne>;ONDE_EXEMPLES=${PROJECT_SOURCE_DIR}/examples;ONDE_DONNEES_ENLIGNE=${CMAKE_CURRENT_SOURCE_DIR}/data/enligne"
      TIMEOUT 900)
  endforeach()
endif()

# The password from a private Secret Service, read by the program itself.
add_test(NAME enligne_TrousseauProgramme
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/enligne/trousseau_prive.sh --commande
          ${ONDE_PYTHON_SYSTEME} ${CMAKE_CURRENT_SOURCE_DIR}/enligne/enligne.py Trousseau)
set_tests_properties(enligne_TrousseauProgramme PROPERTIES
  LABELS enligne
  SKIP_RETURN_CODE 77
  ENVIRONMENT "ONDE2CARNET=$<TARGET_FILE:onde2carnet>;ONDE_EXEMPLES=${PROJECT_SOURCE_DIR}/examples"
  TIMEOUT 300)
if(TARGET fenetre_enligne)
  set_property(TEST enligne_TrousseauProgramme APPEND PROPERTY
    ENVIRONMENT "ONDE_FENETRE_ENLIGNE=$<TARGET_FILE:fenetre_enligne>")
endif()

# The harness alone, before any program: each server starts, takes a book and a card
# (through the counting proxy, which then cuts as a stopped server), TLS with the test's own
# authority, curl's PUT, and every process group gone at the end.
if(EXISTS ${ONDE_PYTHON_SYSTEME})
  add_test(NAME enligne_Serveurs
    COMMAND ${ONDE_PYTHON_SYSTEME} ${CMAKE_CURRENT_SOURCE_DIR}/enligne/serveurs.py)
  set_tests_properties(enligne_Serveurs PROPERTIES LABELS enligne TIMEOUT 300)
endif()
