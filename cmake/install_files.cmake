# What `cmake --install` (and so `make install` and the Debian package) puts beside the two
# programs: their man pages and the changelog, gzipped as Debian wants them (-n: no name or time
# inside, so the same text gives the same bytes), loctaly-scan's bash completion, the README and
# the licence, the last two files under the names Debian gives them.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(gzipped)
foreach(text IN ITEMS loctaly.1 loctaly-scan.1 changelog)
  add_custom_command(OUTPUT gz/${text}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/doc/${text} gz/${text}
    COMMAND ${GZIP_EXECUTABLE} -9nf gz/${text}
    DEPENDS doc/${text}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Compressing doc/${text}"
    VERBATIM)
  list(APPEND gzipped ${CMAKE_CURRENT_BINARY_DIR}/gz/${text}.gz)
endforeach()
add_custom_target(gzipped_docs ALL DEPENDS ${gzipped})
set(gz ${CMAKE_CURRENT_BINARY_DIR}/gz)
install(FILES ${gz}/loctaly.1.gz ${gz}/loctaly-scan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${gz}/changelog.gz README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES completion/loctaly-scan
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
