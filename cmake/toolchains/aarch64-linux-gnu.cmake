# Linux arm64 with Debian's cross compilers and its multiarch :arm64 libraries
# (/usr/lib/aarch64-linux-gnu); the programs run under qemu-aarch64, which
# finds the arm64 loader and libraries where multiarch put them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(BRAVIK_QEMU_AARCH64 qemu-aarch64)
if(BRAVIK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRAVIK_QEMU_AARCH64})
endif()
# Only the arm64 libraries: the x86-64 ones sit in the same /usr.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
