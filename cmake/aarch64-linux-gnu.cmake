# Cross-compiles for 64-bit Arm Linux with Debian's aarch64 GCC. There long
# double is binary128, so the core computes in the software extended type.
# Test executables run under qemu-aarch64-static with the cross C library.
#
# With TOVANEL_ARM64_SYSROOT, a tree of Debian's arm64 packages (Qt's
# included; scripts/arm64-sysroot.sh makes one), the libraries come from
# there and the tests run with it as the loader's root. Qt's moc, uic and
# rcc are the build machine's, from QT_HOST_PATH (/usr unless given).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TOVANEL_ARM64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TOVANEL_ARM64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TOVANEL_ARM64_TRIPLE}-g++)

# try_compile projects read this file again: they need the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVANEL_ARM64_SYSROOT)

if(TOVANEL_ARM64_SYSROOT)
  set(CMAKE_SYSROOT ${TOVANEL_ARM64_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH ${TOVANEL_ARM64_SYSROOT})
  set(tovanelArm64Root ${TOVANEL_ARM64_SYSROOT})
  if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Prefix of the build machine's Qt tools")
  endif()
  if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR ${QT_HOST_PATH}/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake CACHE PATH
        "CMake packages of the build machine's Qt tools")
  endif()
else()
  set(CMAKE_FIND_ROOT_PATH /usr/${TOVANEL_ARM64_TRIPLE})
  set(tovanelArm64Root /usr/${TOVANEL_ARM64_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TOVANEL_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
  if(TOVANEL_QEMU_AARCH64)
    set(tovanelEmulator ${TOVANEL_QEMU_AARCH64} -L ${tovanelArm64Root})
    # Under QEMU a path is looked up in the sysroot first, so the fonts are
    # the sysroot's; Qt does not find its plugins there by itself, and
    # fontconfig's own configuration (made with the sysroot) keeps its cache
    # out of this machine's cache folders.
    if(TOVANEL_ARM64_SYSROOT)
      set(tovanelEmulator /usr/bin/env
          QT_PLUGIN_PATH=${TOVANEL_ARM64_SYSROOT}/usr/lib/${TOVANEL_ARM64_TRIPLE}/qt6/plugins
          FONTCONFIG_FILE=${TOVANEL_ARM64_SYSROOT}/tovanel-fonts.conf
          ${tovanelEmulator})
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${tovanelEmulator} CACHE STRING "Runs an arm64 test executable on this machine")
  endif()
endif()
