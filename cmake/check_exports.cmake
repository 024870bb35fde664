# cmake -DLIBRARY=<shared library> -DEXPECTED=<name;name;...> -P check_exports.cmake
# Fails unless the dynamic symbols the library defines are exactly EXPECTED.
find_program(NM nm)
if(NOT NM)
  message(FATAL_ERROR "nm (binutils) is needed to list the exports")
endif()
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(actual)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND actual "${name}")
endforeach()
set(expected ${EXPECTED})
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "exports differ\n expected: ${expected}\n actual:   ${actual}")
endif()
