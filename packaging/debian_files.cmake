# Run by CPack on the staged tree before it packs the .deb: the copyright file
# and the compressed changelog that every Debian package's documentation
# folder holds, and the manual page compressed as Debian installs them.
foreach(tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
  set(usr ${tree}/usr)
  if(NOT EXISTS ${usr}/bin/ormi)
    message(FATAL_ERROR "no staged /usr/bin/ormi under ${tree}")
  endif()
  set(doc ${usr}/share/doc/ormi)
  file(COPY ${CPACK_ORMI_SOURCE_DIR}/packaging/copyright DESTINATION ${doc})
  file(COPY ${CPACK_ORMI_PACKAGING_DIR}/changelog DESTINATION ${doc})
  execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
  if(EXISTS ${usr}/share/man/man1/ormi.1)
    execute_process(COMMAND gzip -9nf ${usr}/share/man/man1/ormi.1 COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
