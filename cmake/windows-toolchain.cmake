# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix threads: the
# win32-thread compilers have no std::thread in GCC 12), run under Wine. The
# programs are 32-bit because the components they load in-process are.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WINDOWS_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${WINDOWS_TRIPLET}-windres)

# The static libraries scripts/build-windows-deps builds, one prefix per
# architecture.
if(NOT WINDOWS_DEPS_PREFIX)
  set(WINDOWS_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps/i686/prefix")
endif()
get_filename_component(WINDOWS_DEPS_PREFIX "${WINDOWS_DEPS_PREFIX}" ABSOLUTE)
set(WINDOWS_DEPS_PREFIX "${WINDOWS_DEPS_PREFIX}" CACHE PATH "Static Windows libraries")
# Libraries of another architecture would fail only at link time, obscurely.
if(EXISTS "${WINDOWS_DEPS_PREFIX}/lib")
  set(deps_target "")
  if(EXISTS "${WINDOWS_DEPS_PREFIX}/target")
    file(STRINGS "${WINDOWS_DEPS_PREFIX}/target" deps_target LIMIT_COUNT 1)
  endif()
  if(NOT deps_target STREQUAL WINDOWS_TRIPLET)
    message(FATAL_ERROR "${WINDOWS_DEPS_PREFIX} holds no libraries for ${WINDOWS_TRIPLET}: "
      "scripts/build-windows-deps builds them into build-windows/deps/i686/prefix")
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${WINDOWS_TRIPLET} "${WINDOWS_DEPS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine, in a prefix of the build's own (scripts/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
