# tvk_fuzz_test(unit SOURCES ... [LIBRARIES ...] [ARGS ...]
#               [CORPUS folder] [SEEDS fixture])
#
# A libFuzzer target fuzz_<unit> and two tests:
# - fuzz.<unit>, a bounded run of TVK_FUZZ_SECONDS. It writes what it finds
#   new to CORPUS (a folder of the build, made when none is given; SEEDS
#   names the test fixture that writes it first) and also starts from the
#   committed seeds and regression inputs of fuzz/, with the unit's
#   dictionary fuzz/dict/<unit>.dict when there is one.
# - fuzz.<unit>.regressions, every committed seed and regression input run
#   once, whole, under the same memory limits.
# SOURCES are the harness; the code under test is linked among LIBRARIES as
# its core's instrumented variant (tvk_core_variant ... FUZZ), so that the
# fuzzer's coverage reaches it. ARGS are passed before the corpus folders.
# fuzz/run.sh runs the same targets for longer.
function(tvk_fuzz_test unit)
  cmake_parse_arguments(F "" "CORPUS;SEEDS" "SOURCES;LIBRARIES;ARGS" ${ARGN})
  set(target fuzz_${unit})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBRARIES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)

  set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
  set(limits -rss_limit_mb=${TVK_FUZZ_RSS_LIMIT_MB} -malloc_limit_mb=${TVK_FUZZ_MALLOC_LIMIT_MB})
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/${unit}_corpus)
    file(MAKE_DIRECTORY ${F_CORPUS})
  endif()
  # libFuzzer refuses a corpus folder that does not exist, and git keeps no
  # empty ones.
  set(read_only)
  foreach(dir ${fuzz_dir}/corpus/${unit} ${fuzz_dir}/regressions/${unit})
    if(IS_DIRECTORY ${dir})
      list(APPEND read_only ${dir})
    endif()
  endforeach()
  set(dict)
  if(EXISTS ${fuzz_dir}/dict/${unit}.dict)
    set(dict -dict=${fuzz_dir}/dict/${unit}.dict)
  endif()

  add_test(NAME fuzz.${unit}
           COMMAND ${target} -max_total_time=${TVK_FUZZ_SECONDS} ${limits} ${dict}
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${unit}- ${F_ARGS}
                   ${F_CORPUS} ${read_only})
  if(F_SEEDS)
    set_tests_properties(fuzz.${unit} PROPERTIES FIXTURES_REQUIRED ${F_SEEDS})
  endif()
  add_test(NAME fuzz.${unit}.regressions
           COMMAND bash ${fuzz_dir}/replay.sh $<TARGET_FILE:${target}>
                   ${TVK_FUZZ_RSS_LIMIT_MB} ${TVK_FUZZ_MALLOC_LIMIT_MB}
                   ${fuzz_dir}/corpus/${unit} ${fuzz_dir}/regressions/${unit})
endfunction()
