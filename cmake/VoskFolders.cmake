# Helpers shared by the project build and the benchmark build. Callers define vosk_test()
# and set VOSK_SOURCE_DIR.

# vosk_program(target DOSNAME sources... LIBS libs...)
function(vosk_program target dosname)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${dosname} SUFFIX ".EXE")
  if(VOSK_VERSION)
    target_compile_definitions(${target} PRIVATE VOSK_VERSION="${VOSK_VERSION}")
  endif()
endfunction()

# vosk_folder(lib [DEPS libs...] [PROGRAM target DOSNAME] [POSIX_TESTS files...]): the folder's
# *.cpp files (but *_test.cpp and main.cpp) as a static library, its *_test.cpp files as one
# test binary <folder>_tests, and main.cpp as the program build/bin/<DOSNAME>.EXE. The
# POSIX_TESTS need fixtures that only POSIX has (a file size limit, fork): they are left out
# of a Windows build.
function(vosk_folder lib)
  cmake_parse_arguments(F "" "" "DEPS;PROGRAM;POSIX_TESTS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|main)\\.cpp$")
  add_library(${lib} STATIC ${sources})
  target_include_directories(${lib} PUBLIC ${VOSK_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC ${F_DEPS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(WIN32)
    foreach(t ${F_POSIX_TESTS})
      list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/${t})
    endforeach()
  endif()
  if(tests)
    vosk_test(${folder}_tests SOURCES ${tests} LIBS ${lib})
  endif()
  if(F_PROGRAM)
    list(GET F_PROGRAM 0 target)
    list(GET F_PROGRAM 1 dosname)
    vosk_program(${target} ${dosname} SOURCES main.cpp LIBS ${lib})
  endif()
endfunction()
