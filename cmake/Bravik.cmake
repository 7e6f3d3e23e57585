# Shared build settings for every target of the project.
set(BRAVIK_WARNINGS -Wall -Wextra)
if(BRAVIK_WERROR)
  list(APPEND BRAVIK_WARNINGS -Werror)
endif()

if(BRAVIK_SANITIZE)
  # GCC's flow analysis gives false maybe-uninitialized reports inside the
  # standard library once the sanitizers instrument it.
  list(APPEND BRAVIK_WARNINGS -Wno-maybe-uninitialized)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BRAVIK_FUZZ)
  # A UBSan report stops the fuzzer like a crash, so CI sees it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# bravik_library(NAME SOURCES... [DEPS ...]): a static library of the project.
function(bravik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${BRAVIK_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# bravik_test(NAME SOURCES... [DEPS ...] [ENVIRONMENT ...]): a GoogleTest program discovered by
# CTest. Tests run in their own build folder; BRAVIK_TEST_DATA points at tests/. ENVIRONMENT
# (NAME=value entries) is set for every test of the program.
function(bravik_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(BRAVIK_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${BRAVIK_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    BRAVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    BRAVIK_BINARY_DIR="${CMAKE_BINARY_DIR}"
    BRAVIK_SHARED_DIR="${BRAVIK_SHARED_DIR}")
  # The programs the tests start run under an emulator (bravik_program's launchers).
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(${name} PRIVATE BRAVIK_PROGRAMS_EMULATED=1)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # A Windows build lists its tests when ctest runs, not while building: the
  # build needs no Wine, and the test run boots its prefix once.
  set(discovery POST_BUILD)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST)
  endif()
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE ${discovery} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE ${discovery})
  endif()
endfunction()

# bravik_folder_test(NAME FOLDER COMMAND...): a test of data that lives outside the repository
# (the CPU test vectors in BRAVIK_SHARED_DIR); skipped, with a message, while FOLDER is absent.
function(bravik_folder_test name folder)
  add_test(NAME ${name} COMMAND sh ${CMAKE_SOURCE_DIR}/tests/needs_folder.sh ${folder} ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# bravik_fuzzer(NAME SOURCES... [DEPS ...]): a libFuzzer target, built only with BRAVIK_FUZZ.
# scripts/test.sh runs every fuzz_* program of the fuzz build for a fixed time.
function(bravik_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT BRAVIK_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${BRAVIK_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(bravik_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# bravik_z80_programs(TARGET OUTPUT_DIR SOURCE_DIR NAME...): assembles each SOURCE_DIR/NAME.s (with
# the .inc files beside it) with Debian's binutils-z80 into OUTPUT_DIR/NAME.bin, a flat image from
# address 0, all built by the custom target TARGET. Without the assembler TARGET is not made.
function(bravik_z80_programs target output_dir source_dir)
  find_program(Z80_AS z80-unknown-coff-as)
  find_program(Z80_LD z80-unknown-coff-ld)
  find_program(Z80_OBJCOPY z80-unknown-coff-objcopy)
  if(NOT Z80_AS OR NOT Z80_LD OR NOT Z80_OBJCOPY)
    message(STATUS "Z80 binutils not found: ${target} is not built")
    return()
  endif()
  file(GLOB includes ${source_dir}/*.inc)
  set(binaries)
  foreach(name ${ARGN})
    set(object ${output_dir}/${name}.o)
    set(linked ${output_dir}/${name}.out)
    set(binary ${output_dir}/${name}.bin)
    add_custom_command(OUTPUT ${binary}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${Z80_AS} -march=z80 --fatal-warnings -I ${source_dir} -o ${object} ${source_dir}/${name}.s
      COMMAND ${Z80_LD} -Ttext=0 -e 0 -o ${linked} ${object}
      COMMAND ${Z80_OBJCOPY} -O binary ${linked} ${binary}
      DEPENDS ${source_dir}/${name}.s ${includes}
      COMMENT "Assembling the Z80 program ${name}")
    list(APPEND binaries ${binary})
  endforeach()
  add_custom_target(${target} DEPENDS ${binaries})
endfunction()

# bravik_program(TARGET VAR): sets VAR to the command that starts the program TARGET from a
# test or a script: the program itself, or in a cross build that runs its programs under an
# emulator (qemu-aarch64, Wine) a launcher script, launch/TARGET in the build folder, that
# starts it there with the arguments given.
function(bravik_program target var)
  if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(emulator "")
  foreach(word ${CMAKE_CROSSCOMPILING_EMULATOR})
    string(APPEND emulator "'${word}' ")
  endforeach()
  set(launcher ${CMAKE_BINARY_DIR}/launch/${target})
  set(${var} ${launcher} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY BRAVIK_LAUNCHERS)
  if(target IN_LIST made)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY BRAVIK_LAUNCHERS ${target})
  file(GENERATE OUTPUT ${launcher}
    CONTENT "#!/bin/sh\nexec ${emulator}'$<TARGET_FILE:${target}>' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# bravik_build_tool(TARGET PATH VAR): sets VAR to the command that runs the program TARGET while
# building (the start-up picture's drawer, the sample ROM's encoder), and VAR_DEPENDS to what a
# step running it depends on. That is the target itself, which a cross build runs under its
# emulator; or, when BRAVIK_HOST_TOOLS_DIR names a native build of the project, that build's
# program at PATH below it, which runs on the build machine as it is.
set(BRAVIK_HOST_TOOLS_DIR "" CACHE PATH "A native build of the project whose tools a cross build runs")
function(bravik_build_tool target path var)
  if(CMAKE_CROSSCOMPILING AND BRAVIK_HOST_TOOLS_DIR)
    set(${var} ${BRAVIK_HOST_TOOLS_DIR}/${path} PARENT_SCOPE)
    set(${var}_DEPENDS ${BRAVIK_HOST_TOOLS_DIR}/${path} PARENT_SCOPE)
  else()
    set(${var} ${target} PARENT_SCOPE)
    set(${var}_DEPENDS ${target} PARENT_SCOPE)
  endif()
endfunction()

# The C library's M_PI and the other constants of math.h, which mingw-w64 gives only on request.
if(WIN32)
  add_compile_definitions(_USE_MATH_DEFINES)
endif()
