# What `cmake --install` puts under the prefix, and the Debian package made from the same
# tree by `cpack -G DEB`: the three programs, vosk-setup, vosk-played, the board's command
# interpreter vosk-command, their manual pages, the README and the guides of doc/, and the
# example units. The stand-ins (build/stand-ins) are never installed.
include(GNUInstallDirs)

set(VOSK_PACKAGE_NAME vosk-grudge)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VOSK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VOSK_PACKAGE_NAME})

install(TARGETS voskcfg voskprep voskmnt voskplayed vosk_command vosksetup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go in compressed, as Debian keeps them (gzip -9n: no name
# or time in the header, so the same sources give the same bytes).
find_program(VOSK_GZIP gzip REQUIRED)
set(VOSK_MAN_PAGES VOSKCFG.EXE.1 VOSKPREP.EXE.1 VOSKMNT.EXE.1 vosk-setup.1 vosk-played.1 vosk-command.1)
set(compressed)
foreach(page ${VOSK_MAN_PAGES} changelog)
  if(page STREQUAL "changelog")
    set(source ${CMAKE_SOURCE_DIR}/dist/changelog)
  else()
    set(source ${CMAKE_SOURCE_DIR}/dist/man/${page})
  endif()
  set(gz ${CMAKE_BINARY_DIR}/dist/${page}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
                     COMMAND ${VOSK_GZIP} -9nc ${source} > ${gz} DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${gz})
endforeach()
add_custom_target(vosk_compressed_docs ALL DEPENDS ${compressed})
foreach(page ${VOSK_MAN_PAGES})
  install(FILES ${CMAKE_BINARY_DIR}/dist/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz dist/copyright DESTINATION ${VOSK_DOC_DIR})

install(FILES README.md DESTINATION ${VOSK_DOC_DIR})
# The gate is linked statically on purpose (a small resident size while the module runs,
# a quick start), which lintian would otherwise report.
install(FILES dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${VOSK_PACKAGE_NAME})
# The README's guides (doc/*.md) and their screenshots, by their paths in the repository, so
# that the links between them hold.
install(DIRECTORY doc/ DESTINATION ${VOSK_DOC_DIR}/doc FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES dist/vosk-reset.cron dist/vosk-reset@.service dist/vosk-reset@.timer
        DESTINATION ${VOSK_DOC_DIR}/examples)

# The package's maintainer: the team's address unless the builder names another
# (-DVOSK_MAINTAINER=..., or DEBFULLNAME and DEBEMAIL as Debian's tools take them).
set(maintainer "Vosk's Grudge maintainers <maintainers@users.noreply.c-seed-b4b9f265.example>")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(VOSK_MAINTAINER "${maintainer}" CACHE STRING "Maintainer of the Debian package")

set(CPACK_PACKAGE_NAME ${VOSK_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Vosk's Grudge")
set(CPACK_PACKAGE_CONTACT "${VOSK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOSK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installer, play gate and daily reset of the Vosk's Grudge module")
# The synopsis is the summary; Debian wants the long description in lines of at most 80
# characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The support programs of Vosk's Grudge, an add-on module for the door game
Zentari: ORVX, over a platform layer that stands in for MS-DOS and the PC:
VOSKCFG.EXE adds the module to a planet of the host game and checks a board's
setup, VOSKPREP.EXE lets each player in once a day, and VOSKMNT.EXE is the
daily reset. vosk-setup puts them into a board's module directory; vosk-played
shows today's players and lets one back in; vosk-command is the command
interpreter a Linux board names in COMSPEC. With the operator's guide and
example cron and systemd timer units for the reset.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Tools for a game's board, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# After an upgrade the postinst says that each board keeps its old copies of the programs
# until vosk-setup refreshes them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/dist/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
