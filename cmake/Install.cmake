# Installing like a desktop program: both executables, the game's cues in its data folder, launchers,
# icons in every hicolor size and AppStream metadata; CPack turns the same rules into a .deb.
include(GNUInstallDirs)

set(app_id_game com.example.Rinkulo)
set(app_id_player com.example.Tunebox)

install(TARGETS rinkulo tunebox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The game finds these as <exe dir>/../share/rinkulo/sounds, so a moved prefix keeps working.
install(DIRECTORY assets/sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rinkulo/sounds FILES_MATCHING PATTERN "*.wav")
install(FILES dist/${app_id_game}.desktop dist/${app_id_player}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${app_id_game}.metainfo.xml dist/${app_id_player}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The menu icons are the window icons scaled pixel for pixel, made at build time from whichever form
# the pictures are kept in.
add_executable(make_icons tools/make_icons.cpp)
project_target(make_icons)
target_link_libraries(make_icons PRIVATE Qt6::Gui)
file(GLOB icon_game_picture CONFIGURE_DEPENDS assets/pictures/icon_game.*)
file(GLOB icon_player_picture CONFIGURE_DEPENDS assets/pictures/icon_player.*)
set(icon_outputs)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND icon_outputs ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${app_id_game}.png
       ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${app_id_player}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
  COMMAND make_icons ${PROJECT_BINARY_DIR}/icons ${app_id_game}=${icon_game_picture} ${app_id_player}=${icon_player_picture}
  DEPENDS make_icons ${icon_game_picture} ${icon_player_picture}
  COMMENT "Scaling the window icons for the desktop's menus")
add_custom_target(desktop_icons ALL DEPENDS ${icon_outputs})
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Manual pages and Debian's own documents every package carries, compressed as Debian wants them.
set(package_doc ${CMAKE_INSTALL_DATADIR}/doc/rinkulo)
set(compressed_docs)
foreach(doc rinkulo.6 tunebox.1 changelog)
  set(compressed ${PROJECT_BINARY_DIR}/dist/${doc}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/dist/${doc} > ${compressed}
    DEPENDS dist/${doc})
  list(APPEND compressed_docs ${compressed})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${PROJECT_BINARY_DIR}/dist/rinkulo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/dist/tunebox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES dist/copyright DESTINATION ${package_doc})
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.gz DESTINATION ${package_doc} RENAME changelog.Debian.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rinkulo)
set(CPACK_PACKAGE_VERSION ${PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR Dizzlewick)
set(CPACK_PACKAGE_CONTACT "Dizzlewick <dizzlewick@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "table game against the computer and a small music player")
set(CPACK_PACKAGE_DESCRIPTION "Rinkulo is a one-player table game: drive the lower paddle with the mouse
against the computer's paddle, with sixteen characters, 27 opponents and
sound cues. Tunebox is a small skinned player for MP3 and WAV files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section for packages whose programs live in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/dizzlewick/)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)

# Checked from the test suite: an install into a temporary prefix, started from there, and the .deb.
if(NOT SANITIZE)
  add_test(NAME install_check COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(install_check PROPERTIES TIMEOUT 600)
endif()
