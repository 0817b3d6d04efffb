# What `cmake --install` puts where, and the Debian package built from the same
# rules (`cpack -G DEB` in the build folder). Included only where the program
# runs on a Unix system:
#
#   bin/ormi                      the program
#   lib/ormi/*.so                 its modules, found at run time beside the
#                                 binary or in ../lib/ormi relative to it
#   lib/ormi/ormi_walk.rdb        the walk component's registration, which
#                                 the private office is started with
#   share/man/man1/ormi.1         the manual page, from doc/ormi.1.md and the
#                                 README (doc/make_man_page.py, with pandoc)
#   share/doc/ormi/               the README and the bundled example job
include(GNUInstallDirs)

install(TARGETS ormi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The module loader looks in <prefix>/lib/ormi, whatever the system's library
# folder is called.
install(TARGETS ormi_display LIBRARY DESTINATION lib/ormi)
if(TARGET ormi_office_module)
  install(TARGETS ormi_office_module LIBRARY DESTINATION lib/ormi)
endif()
# The walk component, which the private office loads: its library and its
# registration, side by side (the registration names the library relative to
# itself).
if(TARGET ormi_walk)
  install(TARGETS ormi_walk LIBRARY DESTINATION lib/ormi)
  install(FILES ${CMAKE_BINARY_DIR}/ormi_walk.rdb DESTINATION lib/ormi)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/lettera.txt examples/lettera.docx
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

find_program(ORMI_PANDOC pandoc)
find_package(Python3 COMPONENTS Interpreter)
if(ORMI_PANDOC AND Python3_Interpreter_FOUND)
  set(man_page ${CMAKE_BINARY_DIR}/ormi.1)
  add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/doc/make_man_page.py ${PROJECT_VERSION}
            ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/ormi.1.md ${man_page}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/make_man_page.py ${CMAKE_SOURCE_DIR}/doc/ormi.1.md
            ${CMAKE_SOURCE_DIR}/README.md
    COMMENT "Writing the manual page ormi(1)"
    VERBATIM)
  add_custom_target(ormi_man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "No pandoc or no Python: the manual page is not built")
endif()

# The Debian package.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog
               @ONLY)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ormi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ORMI developers <ormi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unattended merge of documents with the values of a job file")
set(CPACK_PACKAGE_DESCRIPTION
    "A calling application writes a fixed-column job parameter file (template,
output, log, values) and runs ormi with its path. ORMI copies the template
to the output, replaces the references and applies the conditional blocks,
insertions and repeated table rows written in the document, optionally
prints, saves, and logs.

The .docx engine is built in; LibreOffice Writer is used for #SWRITER jobs
and for printing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer, cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The files Debian wants in the documentation folder, compressed as it wants
# them, are added to the staged tree just before it is packed.
set(ORMI_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian_files.cmake)
set(CPACK_ORMI_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_ORMI_PACKAGING_DIR ${ORMI_PACKAGING_DIR})
include(CPack)
