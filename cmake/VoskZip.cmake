# The Windows zip made by `cpack` in the Windows build: the three programs, vosk-played.exe
# and vosk-setup.exe (stripped), the README, the licence and the manual pages as text, all
# at the top of the zip (the README's guides and their screenshots in doc/), to be unpacked
# into the board's module directory (or elsewhere, for vosk-setup.exe to copy the programs
# from on an upgrade). Nothing from the test tools or the stand-ins.
install(TARGETS voskcfg voskprep voskmnt voskplayed vosksetup RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(DIRECTORY doc/ DESTINATION doc FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

# The manual pages' text in their Windows forms (-rwindows=1: Windows paths and commands),
# formatted on the build host, with Windows line ends; the licence with them.
find_program(VOSK_GROFF groff)
if(VOSK_GROFF)
  set(pages)
  foreach(page VOSKCFG.EXE VOSKPREP.EXE VOSKMNT.EXE vosk-played vosk-setup)
    set(txt ${CMAKE_BINARY_DIR}/dist/${page}.txt)
    add_custom_command(OUTPUT ${txt} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
                       COMMAND sh -c "${VOSK_GROFF} -man -Tascii -P-cbou -rwindows=1 \"$0\" | sed 's/$/\\r/' > \"$1\""
                               ${CMAKE_SOURCE_DIR}/dist/man/${page}.1 ${txt}
                       DEPENDS ${CMAKE_SOURCE_DIR}/dist/man/${page}.1 VERBATIM)
    list(APPEND pages ${txt})
    install(FILES ${txt} DESTINATION .)
  endforeach()
  set(licence ${CMAKE_BINARY_DIR}/dist/LICENSE.txt)
  add_custom_command(OUTPUT ${licence} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
                     COMMAND sh -c "sed 's/$/\\r/' \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/LICENSE ${licence}
                     DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE VERBATIM)
  install(FILES ${licence} DESTINATION .)
  add_custom_target(vosk_manual_text ALL DEPENDS ${pages} ${licence})
endif()

set(CPACK_PACKAGE_NAME vosk-grudge)
set(CPACK_PACKAGE_VENDOR "Vosk's Grudge")
set(CPACK_PACKAGE_FILE_NAME vosk-grudge-${PROJECT_VERSION}-windows-x64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
