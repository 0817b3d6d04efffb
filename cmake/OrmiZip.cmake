# libzip, as the target ormi_libzip. A static libzip built by
# scripts/linux-deps.sh into ORMI_LINUX_DEPS (deflate only, without the
# libcrypto and libbz2 that Debian's shared one binds at every start) is
# taken when it is there; otherwise the system's, through pkg-config (the
# Windows program's static one is found that way too, scripts/windows-deps.sh).
set(ORMI_LINUX_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Libraries built by scripts/linux-deps.sh")
find_package(ZLIB REQUIRED)
add_library(ormi_libzip INTERFACE)
if(NOT WIN32 AND EXISTS ${ORMI_LINUX_DEPS}/lib/libzip.a AND EXISTS ${ORMI_LINUX_DEPS}/include/zip.h)
  add_library(ormi_libzip_static STATIC IMPORTED)
  set_target_properties(ormi_libzip_static PROPERTIES
    IMPORTED_LOCATION ${ORMI_LINUX_DEPS}/lib/libzip.a
    INTERFACE_INCLUDE_DIRECTORIES ${ORMI_LINUX_DEPS}/include
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  target_link_libraries(ormi_libzip INTERFACE ormi_libzip_static)
  message(STATUS "libzip: static, from ${ORMI_LINUX_DEPS}")
else()
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  target_link_libraries(ormi_libzip INTERFACE PkgConfig::LIBZIP)
  message(STATUS "libzip: the system's (${LIBZIP_VERSION})")
endif()
