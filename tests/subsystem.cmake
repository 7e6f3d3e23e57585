# One test program per subsystem folder from its test_*.cpp files, and one
# fuzzer per fuzz_*.cpp file. Include with TEST_NAME and TEST_DEPS set (and
# TEST_ENVIRONMENT for entries every test of the program runs with).
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
# TEST_POSIX_SOURCES: files whose tests stand on POSIX alone (programs started
# through a POSIX shell, fork, links and FIFOs made at will); a Windows build
# leaves them out, and runs those programs from the host instead, through the
# Wine launcher (tests/demo, tests/hostile, tests/ports).
if(WIN32)
  foreach(source ${TEST_POSIX_SOURCES})
    list(REMOVE_ITEM TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  endforeach()
endif()
if(TEST_SOURCES)
  bravik_test(${TEST_NAME} SOURCES ${TEST_SOURCES} ${TEST_EXTRA_SOURCES} DEPS ${TEST_DEPS}
    ENVIRONMENT ${TEST_ENVIRONMENT})
endif()
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
foreach(source ${FUZZ_SOURCES})
  get_filename_component(fuzz_name ${source} NAME_WE)
  bravik_fuzzer(${fuzz_name} SOURCES ${source} DEPS ${TEST_DEPS})
endforeach()
