# `cmake --install <build> --prefix <dir>` installs the program folder as the
# build has it: the programs, the reader libraries and the language files
# together in <dir>/quillmark, where the programs find each other and the
# libraries by fixed names, and a link <dir>/bin/Quillmark to the program.
# The programs keep their option file, error.log and done-list in that
# folder, so its users must be able to write there.

set(QM_INSTALL_PROGRAM_DIR quillmark)

# The deliverables of the program folder; those not built yet are left out.
set(deliverables Quillmark QmarkSvc Catalyn Launchet ${QM_READER_LIBRARIES})
set(built)
foreach(target IN LISTS deliverables)
  if(TARGET ${target})
    list(APPEND built ${target})
  endif()
endforeach()
install(TARGETS ${built}
  RUNTIME DESTINATION ${QM_INSTALL_PROGRAM_DIR}
  LIBRARY DESTINATION ${QM_INSTALL_PROGRAM_DIR})

get_property(programFolderFiles GLOBAL PROPERTY QM_PROGRAM_FOLDER_FILES)
install(FILES ${programFolderFiles} DESTINATION ${QM_INSTALL_PROGRAM_DIR})

# Relative, so that the installation can be moved as a whole.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  message(STATUS \"Installing: \${bin}/Quillmark\")
  file(CREATE_LINK ../${QM_INSTALL_PROGRAM_DIR}/Quillmark \"\${bin}/Quillmark\" SYMBOLIC)
")
