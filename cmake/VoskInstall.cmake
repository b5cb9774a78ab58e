# What `cmake --install` puts under the prefix, and the Debian package made from the same
# tree by `cpack -G DEB`.
include(GNUInstallDirs)

set(VOSK_PACKAGE_NAME vosk-grudge)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VOSK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VOSK_PACKAGE_NAME})

# The three programs, the interpreter stand-in a board names in COMSPEC, and the module
# stand-in that the demo puts beside them in the module directory.
install(TARGETS voskcfg voskprep voskmnt vosk_comspec module_standin
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${VOSK_DOC_DIR})
# The README shows the screenshots by their paths in the repository.
install(DIRECTORY doc/screens/ DESTINATION ${VOSK_DOC_DIR}/doc/screens)
install(FILES dist/vosk-reset.cron dist/vosk-reset.service dist/vosk-reset.timer
        DESTINATION ${VOSK_DOC_DIR}/examples)

set(CPACK_PACKAGE_NAME ${VOSK_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Vosk's Grudge")
set(CPACK_PACKAGE_CONTACT "Vosk's Grudge maintainers <vosk-grudge@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installer, play gate and daily reset of the Vosk's Grudge module")
set(CPACK_PACKAGE_DESCRIPTION
    "The support programs of Vosk's Grudge, an add-on module for the door game Zentari: ORVX, \
over a platform layer that stands in for MS-DOS and the PC: VOSKCFG.EXE adds the module to a \
planet of the host game and checks a board's setup, VOSKPREP.EXE lets each player in once a day, \
and VOSKMNT.EXE is the daily reset. With a command interpreter stand-in for COMSPEC, a module \
stand-in, the operator's guide and sample cron and systemd timer units.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/vosk-grudge")
include(CPack)
