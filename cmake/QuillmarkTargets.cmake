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
# with CTest under the given labels, in temporary, runtime, state and
# configuration folders of its own (qm_test_environment), so that a test
# run never writes into the home folder.
function(qm_add_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qm_test_environment GTest::gtest GTest::gtest_main)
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

# qm_enable_fuzzing()
# Every target of the directory and below is built with libFuzzer's coverage
# hooks and the address and undefined-behaviour sanitizers. The reader
# libraries link with --no-undefined, which only the shared sanitizer runtime
# satisfies, so every executable uses that runtime too, found by rpath.
function(qm_enable_fuzzing)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "Fuzzing needs clang (libFuzzer); use the fuzz preset")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                  OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -shared-libsan
                   "LINKER:-rpath,${runtime_dir}")
  # -fsanitize=fuzzer makes clang 14 name libstdc++ before the sanitizer
  # runtime, which then refuses to start; the fuzzer runtime is linked by
  # hand instead, after the objects.
  set_property(GLOBAL PROPERTY QM_FUZZER_RUNTIME
               "${runtime_dir}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a")
endfunction()

# qm_add_fuzz_target(<name> SOURCES ... [LIBS ...])
# A libFuzzer executable in build/<preset>/targets; its seed corpus is the
# folder corpus/<name> that the family's seed writer fills.
function(qm_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/targets")
  get_property(fuzzer_runtime GLOBAL PROPERTY QM_FUZZER_RUNTIME)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} "${fuzzer_runtime}")
endfunction()

# qm_add_fuzz_seeds(<name> SOURCES ... [LIBS ...])
# A program that writes the seed corpora of a family's fuzz targets into the
# folder given as its argument, one subfolder per target; run at every build
# in which it changed. The inputs kept in the family's regressions/<target>/
# (each once stopped a run) join the seeds, so that every run replays them.
function(qm_add_fuzz_seeds name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(regressions_dir "${CMAKE_CURRENT_SOURCE_DIR}/regressions")
  file(GLOB_RECURSE regressions CONFIGURE_DEPENDS "${regressions_dir}/*")
  set(copy_regressions "")
  if(regressions)
    set(copy_regressions COMMAND ${CMAKE_COMMAND} -E copy_directory "${regressions_dir}" "${CMAKE_BINARY_DIR}/corpus")
  endif()
  # The stamp lies beside the corpora, so removing them writes them again.
  set(stamp "${CMAKE_BINARY_DIR}/corpus/.${name}.written")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${name} "${CMAKE_BINARY_DIR}/corpus"
    ${copy_regressions}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${name} ${regressions}
    COMMENT "Writing the seed corpora of ${name}")
  add_custom_target(${name}_corpus ALL DEPENDS "${stamp}")
endfunction()
