# Cross-building the Windows program (64-bit, native Win32) on Debian with the
# MinGW-w64 compiler of its POSIX thread model, whose C++ library has
# std::thread. The libraries built for it by scripts/windows-deps.sh are looked
# for in ORMI_WINDOWS_DEPS (the build folder's deps/ by default) and in the
# MinGW sysroot, which holds zlib; nothing of the build machine is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORMI_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORMI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORMI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORMI_MINGW_TRIPLET}-windres)

if(NOT ORMI_WINDOWS_DEPS)
  set(ORMI_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps)
endif()
# The compiler checks build in folders of their own: they are given the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORMI_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH ${ORMI_WINDOWS_DEPS} /usr/${ORMI_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries link statically, so pkg-config reads only the deps' own .pc
# files, with their private requirements.
set(ENV{PKG_CONFIG_LIBDIR} ${ORMI_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)
set(ZLIB_USE_STATIC_LIBS ON)
