# Sources for one platform only end in Win32.cpp (Windows) or Posix.cpp / X11.cpp (Linux).
function(veltrane_keep_platform_sources list_var)
  if(WIN32)
    list(FILTER ${list_var} EXCLUDE REGEX "(Posix|X11)\\.cpp$")
  else()
    list(FILTER ${list_var} EXCLUDE REGEX "Win32\\.cpp$")
  endif()
  set(${list_var} "${${list_var}}" PARENT_SCOPE)
endfunction()

# Windows builds (cross-compiled with cmake/windows/MinGW64.cmake) link everything statically,
# so the binaries need only Windows' own DLLs, and take the codecs that Debian's JUCE leaves
# to the system from scripts/windows/build-codecs.sh.
function(veltrane_use_windows_codecs target)
  target_include_directories(${target} BEFORE PUBLIC "${PROJECT_SOURCE_DIR}/cmake/windows/include"
    "${VELTRANE_WINDOWS_CODECS}/include")
  target_link_directories(${target} PUBLIC "${VELTRANE_WINDOWS_CODECS}/lib")
  target_compile_definitions(${target} PUBLIC FLAC__NO_DLL)
  # FLAC's static library was built with the stack protector's helpers from libssp.
  target_link_libraries(${target} PUBLIC png16 jpeg z ssp)
endfunction()

# The built binaries keep their symbols (the AVX check names functions); scripts/build-windows.sh
# strips the copies it stages.
if(WIN32)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# A Windows version resource (name, vendor, version) for a DLL, as Explorer and hosts show it.
function(veltrane_add_version_resource target version_description version_file_name)
  set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_Version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/Version.rc.in" "${rc_file}" @ONLY)
  target_sources(${target} PRIVATE "${rc_file}")
endfunction()
