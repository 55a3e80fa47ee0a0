# VELTRANE_SANITIZE=address,undefined or thread builds everything with those sanitizers.
# VELTRANE_FUZZ (clang only) adds libFuzzer's coverage instrumentation to everything and
# builds the fuzz targets in fuzz/.
set(VELTRANE_SANITIZE "" CACHE STRING "Comma-separated sanitizers to build with (address,undefined,thread)")
option(VELTRANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(veltrane_sanitizers "${VELTRANE_SANITIZE}")
if(VELTRANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELTRANE_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  if(veltrane_sanitizers)
    string(APPEND veltrane_sanitizers ",fuzzer-no-link")
  else()
    set(veltrane_sanitizers "fuzzer-no-link")
  endif()
endif()

if(veltrane_sanitizers)
  # A finding aborts the program, so a test or fuzz run fails on the first one instead of
  # printing a report that nobody reads. -g1 keeps stack traces readable at a fraction of -g.
  add_compile_options(-fsanitize=${veltrane_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=${veltrane_sanitizers})
  # A plug-in module gets the sanitizer runtime from the instrumented program that loads it
  # (test host, lv2 helper), so its references to the runtime stay open: the last -z wins
  # over the --no-undefined that the modules are linked with.
  function(veltrane_let_modules_take_the_runtime_from_their_host)
    foreach(module Veltrane_LV2 Veltrane_CLAP)
      if(TARGET ${module})
        target_link_options(${module} PRIVATE "-Wl,-z,undefs")
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL veltrane_let_modules_take_the_runtime_from_their_host)
  # JUCE's number reader (CharacterFunctions::readDoubleValue, compiled into juce_core.cpp)
  # lets its int exponent overflow on text such as "1e99999999999" from a hostile preset or
  # state; the value it then returns is still a double, which our readers clamp. A finding in
  # JUCE, not in our code, so only that check is left out, and only for that module.
  # JUCE is found after this file, so the module's path is known only at the end.
  if(veltrane_sanitizers MATCHES "undefined")
    function(veltrane_spare_juce_number_reader)
      set_source_files_properties("${JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
        DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTIES COMPILE_OPTIONS "-fno-sanitize=signed-integer-overflow")
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL veltrane_spare_juce_number_reader)
  endif()
  # Instrumented JUCE makes large objects; lld links them in a fraction of GNU ld's time.
  find_program(VELTRANE_LLD ld.lld)
  if(VELTRANE_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_link_options(-fuse-ld=lld)
  endif()
endif()
