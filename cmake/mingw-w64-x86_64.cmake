# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# The -posix compilers by name: GCC's win32 thread model has no std::mutex
# or std::condition_variable, and the plain x86_64-w64-mingw32-g++ may point
# at either model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TVHOST_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TVHOST_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TVHOST_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TVHOST_MINGW_TRIPLET}-windres)

# Headers and libraries for Windows only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TVHOST_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC's C and C++ runtimes and the POSIX thread library go into each
# program and DLL, so they need no DLLs of the compiler beside them. No link
# time in the PE header: two builds of the same source give the same file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -Wl,--no-insert-timestamp")
