# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The -posix compilers
# carry std::thread and std::mutex, which Qt and the program need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONDE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ONDE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDE_MINGW}-windres)
set(CMAKE_AR ${ONDE_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ONDE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${ONDE_MINGW}-strip CACHE FILEPATH "")

# Headers and libraries come from the mingw sysroot (and the cross Qt, which its own
# toolchain file adds); programs such as moc stay the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ONDE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
