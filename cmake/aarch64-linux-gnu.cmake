# Cross-compiles for 64-bit Arm Linux with Debian's aarch64 GCC. There long
# double is binary128, so the core computes in the software extended type.
# Test executables run under qemu-aarch64-static with the cross C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TOVANEL_ARM64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TOVANEL_ARM64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TOVANEL_ARM64_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVANEL_ARM64_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TOVANEL_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
  if(TOVANEL_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVANEL_QEMU_AARCH64} -L /usr/${TOVANEL_ARM64_TRIPLE}
        CACHE STRING "Runs an arm64 test executable on this machine")
  endif()
endif()
