# The Windows installer, build-windows/ormi-<version>-setup.exe, written by
# Debian's makensis from packaging/windows/ormi.nsi: the program stripped of its
# debugging information (which names this machine's folders), the README and the
# bundled example. Included by the Windows build only.
find_program(ORMI_MAKENSIS makensis)
if(NOT ORMI_MAKENSIS)
  message(STATUS "No makensis (Debian's nsis): the installer is not built")
  return()
endif()

# Windows gives a file's version as four numbers.
string(REPLACE "." ";" version_numbers ${PROJECT_VERSION})
list(LENGTH version_numbers count)
while(count LESS 4)
  list(APPEND version_numbers 0)
  math(EXPR count "${count} + 1")
endwhile()
list(JOIN version_numbers "." file_version)

set(installer ${CMAKE_BINARY_DIR}/ormi-${PROJECT_VERSION}-setup.exe)
set(staged ${CMAKE_BINARY_DIR}/installer/ormi.exe)
set(script ${CMAKE_SOURCE_DIR}/packaging/windows/ormi.nsi)
add_custom_command(
  OUTPUT ${installer}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/installer
  COMMAND ${CMAKE_STRIP} -o ${staged} $<TARGET_FILE:ormi>
  COMMAND ${ORMI_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DFILE_VERSION=${file_version}
          -DPROGRAM=${staged} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTFILE=${installer} ${script}
  DEPENDS ormi ${script} ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/examples/lettera.txt
          ${CMAKE_SOURCE_DIR}/examples/lettera.docx
  COMMENT "Writing the Windows installer ormi-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(ormi_installer ALL DEPENDS ${installer})
