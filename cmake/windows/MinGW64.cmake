# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix thread model, so
# std::thread and std::mutex work). Programs built here run under Wine through
# scripts/windows/wine-run.sh, which is also how CTest and gtest_discover_tests start them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The MinGW sysroot, and the static codec libraries built once by scripts/windows/build-codecs.sh.
set(VELTRANE_WINDOWS_CODECS "${CMAKE_CURRENT_LIST_DIR}/../../build/windows/codecs/prefix"
    CACHE PATH "Prefix of the static MinGW codec libraries")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${VELTRANE_WINDOWS_CODECS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run.sh")
