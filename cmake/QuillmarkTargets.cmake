# Helpers that give every reader library, program and test the same shape.

# qm_add_reader_library(<name> EXPORTS <version-script> SOURCES ... [LIBS ...])
# A shared library named exactly <name>.so in the program folder; only the
# names in the version script are visible.
function(qm_add_reader_library name)
  cmake_parse_arguments(ARG "" "EXPORTS" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${ARG_EXPORTS}")
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${ARG_EXPORTS}" "LINKER:--no-undefined")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# qm_add_test(<name> LABELS ... SOURCES ... [LIBS ...])
# A GoogleTest executable outside the program folder, its cases registered
# with CTest under the given labels.
function(qm_add_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QM_PROGRAM_DIR="${QM_PROGRAM_DIR}")
  # Escaped so that several labels stay one property value.
  string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qm_add_benchmark(<name> SOURCES ... [LIBS ...])
function(qm_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
