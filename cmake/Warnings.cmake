# Warnings for our own sources only: JUCE's module files raise warnings of their own
# (GCC 12's -Wdangling-pointer among them) and are compiled without these flags.
function(veltrane_enable_warnings target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "juce_[a-z_]+\\.(cpp|mm|c)$" AND source MATCHES "\\.(cpp|c)$")
      set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wall -Wextra)
    endif()
  endforeach()
endfunction()
