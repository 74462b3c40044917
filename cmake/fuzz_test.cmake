# tvk_fuzz_test(unit SOURCES ... [INCLUDES ...] [LIBRARIES ...] [ARGS ...]
#               [CORPUS folder] [SEEDS fixture])
#
# A libFuzzer target fuzz_<unit> and its bounded run, the test fuzz.<unit>.
# The code under test is listed in SOURCES rather than linked, so that the
# fuzzer's coverage instrumentation reaches it. ARGS are passed before the
# corpus; SEEDS names the test fixture that writes the corpus first.
function(tvk_fuzz_test unit)
  cmake_parse_arguments(F "" "CORPUS;SEEDS" "SOURCES;INCLUDES;LIBRARIES;ARGS" ${ARGN})
  set(target fuzz_${unit})
  add_executable(${target} ${F_SOURCES})
  target_include_directories(${target} PRIVATE ${F_INCLUDES})
  target_link_libraries(${target} PRIVATE ${F_LIBRARIES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz.${unit}
           COMMAND ${target} -max_total_time=${TVK_FUZZ_SECONDS} -rss_limit_mb=1024
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${unit}- ${F_ARGS} ${F_CORPUS})
  if(F_SEEDS)
    set_tests_properties(fuzz.${unit} PROPERTIES FIXTURES_REQUIRED ${F_SEEDS})
  endif()
endfunction()
