# The typeface every text of the plug-in is drawn in (DejaVu Sans, regular and bold), read at build
# time from Debian's fonts-dejavu-core and compiled into the binaries as veltrane::fontfiles. Its licence
# (VELTRANE_FONT_LICENCE) is shipped beside the binaries.
set(VELTRANE_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf")
set(VELTRANE_FONT_LICENCE "/usr/share/doc/fonts-dejavu-core/copyright" CACHE FILEPATH "Licence of the embedded typeface")
foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${VELTRANE_FONT_DIR}/${face}")
    message(FATAL_ERROR "${VELTRANE_FONT_DIR}/${face} is missing: install fonts-dejavu-core (scripts/install-deps.sh)")
  endif()
endforeach()
juce_add_binary_data(VeltraneFonts
  HEADER_NAME VeltraneFonts.h
  NAMESPACE veltrane::fontfiles
  SOURCES "${VELTRANE_FONT_DIR}/DejaVuSans.ttf" "${VELTRANE_FONT_DIR}/DejaVuSans-Bold.ttf")
set_target_properties(VeltraneFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Shipped beside the binaries in every archive (scripts/stage-release.sh, make-windows-archive.sh).
configure_file("${VELTRANE_FONT_LICENCE}" "${CMAKE_BINARY_DIR}/DejaVuFonts-LICENSE.txt" COPYONLY)
