# tvk_core_variant(name OF core [DEFINITIONS definition...] [FUZZ])
#
# A second build of a product's core library for its tests: the same
# sources, include folders, definitions and libraries as the core, plus
# DEFINITIONS, made public so that a test that includes the core's headers
# sees the same values as the code it links. FUZZ adds libFuzzer's coverage
# instrumentation, so that a fuzz target linking the variant is guided
# through the core. The variant is built only when something links it.
#
# Called in the core's own folder (its sources are named relative to it),
# after the core has all its sources and libraries.
function(tvk_core_variant name)
  cmake_parse_arguments(V "FUZZ" "OF" "DEFINITIONS" ${ARGN})
  get_target_property(sources ${V_OF} SOURCES)
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
                   COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS
                   COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS
                   LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${V_OF} ${property})
    if(value)
      set_property(TARGET ${name} PROPERTY ${property} ${value})
    endif()
  endforeach()
  target_compile_definitions(${name} PUBLIC ${V_DEFINITIONS})
  if(V_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
