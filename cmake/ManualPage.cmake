# tovanel_install_manual(PAGE SECTION): a manual page of the current source
# folder, compressed as Debian wants it (gzip -9n, no name or time stamp
# inside), installed as share/man/manSECTION/PAGE.gz; man reads it as it is.
function(tovanel_install_manual page section)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
    VERBATIM)
  add_custom_target(${page}_manual ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
