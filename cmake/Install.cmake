# Installing like a desktop program: both executables, the game's cues in its data folder, launchers,
# icons in every hicolor size, AppStream metadata, manual pages and the licence; CPack turns the same
# rules into a .deb.
include(GNUInstallDirs)

set(app_id_game com.example.Rinkulo)
set(app_id_player com.example.Tunebox)

install(TARGETS rinkulo tunebox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' version strings are of no use in an installed program (Debian's own packaging drops
# them too).
install(CODE "
  foreach(program rinkulo tunebox)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()")
# The game finds these as <exe dir>/../share/rinkulo/sounds, so a moved prefix keeps working.
install(DIRECTORY assets/sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rinkulo/sounds FILES_MATCHING PATTERN "*.wav")
install(FILES dist/${app_id_game}.desktop dist/${app_id_player}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${app_id_game}.metainfo.xml dist/${app_id_player}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The menu icons, drawn for each size by tools/make_pictures.py, and the scalable one beside them.
install(DIRECTORY assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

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
# Everything installing needs beyond the two programs; ./setup.sh builds it with them.
add_custom_target(install_pieces ALL DEPENDS ${compressed_docs})
install(FILES ${PROJECT_BINARY_DIR}/dist/rinkulo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/dist/tunebox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES dist/copyright DESTINATION ${package_doc})
# The package is built here, not uploaded to Debian, so its first changelog entry closes no bug.
install(FILES dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME rinkulo)
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.gz DESTINATION ${package_doc} RENAME changelog.Debian.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rinkulo)
set(CPACK_PACKAGE_VERSION ${PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR Dizzlewick)
set(CPACK_PACKAGE_CONTACT "Dizzlewick <dizzlewick@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "table game against the computer and a small music player")
set(CPACK_PACKAGE_DESCRIPTION "Rinkulo is a one-player table game: drive the lower paddle with the mouse
against the computer's paddle, with sixteen characters, 27 opponents and
sound cues. Tunebox is a small skinned player for MP3, WAV, FLAC, Ogg Vorbis
and Opus files, opened from its dialog, the command line or the desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section for packages whose programs live in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the windows' text falls back to; the libraries come from the shared library dependencies.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comic-neue, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/dizzlewick/)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)
