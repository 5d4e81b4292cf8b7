# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which GCC's std::thread needs). Libraries and headers come only from the
# mingw sysroot and from the prefixes in CMAKE_PREFIX_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KETTAVO_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KETTAVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KETTAVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KETTAVO_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KETTAVO_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
