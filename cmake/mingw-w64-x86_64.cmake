# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 GCC, whose long
# double is the x87 80-bit format like the native GCC's. Test executables run
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVANEL_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model gives the C++ library std::thread and std::mutex.
set(CMAKE_C_COMPILER ${TOVANEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVANEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVANEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVANEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: the executables need no DLL
# beside the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# A private, quiet Wine prefix inside the build tree; mscoree and mshtml off
# so that creating the prefix asks for no Mono or Gecko download.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TOVANEL_WINE NAMES wine64 wine)
  if(TOVANEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
            ${TOVANEL_WINE}
        CACHE STRING "Runs a Windows test executable on this machine")
  endif()
endif()
