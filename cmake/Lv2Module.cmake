# The LV2 bundle: the project's own LV2 layer over the processor (lv2/), built as a module
# beside the bundle's description, which lv2/BundleWriter.cpp writes from the same port list.
# The bundle sits where JUCE's LV2 target used to put it, under the same target name.
set(VELTRANE_LV2_BUNDLE "${CMAKE_BINARY_DIR}/Veltrane_artefacts/$<CONFIG>/LV2/Veltrane.lv2")

add_executable(veltrane-lv2-bundle "${PROJECT_SOURCE_DIR}/lv2/BundleWriter.cpp")
target_link_libraries(veltrane-lv2-bundle PRIVATE veltrane_engine)
target_include_directories(veltrane-lv2-bundle PRIVATE "${PROJECT_SOURCE_DIR}")
veltrane_enable_warnings(veltrane-lv2-bundle)

add_library(Veltrane_LV2 MODULE
  "${PROJECT_SOURCE_DIR}/lv2/Entry.cpp"
  "${PROJECT_SOURCE_DIR}/lv2/HostTransport.cpp"
  "${PROJECT_SOURCE_DIR}/lv2/PluginInstance.cpp"
  "${PROJECT_SOURCE_DIR}/lv2/PortValues.cpp"
  "${PROJECT_SOURCE_DIR}/lv2/Ui.cpp")
veltrane_use_shared_code(Veltrane_LV2)
target_include_directories(Veltrane_LV2 PRIVATE "${PROJECT_SOURCE_DIR}")
veltrane_enable_warnings(Veltrane_LV2)
set_target_properties(Veltrane_LV2 PROPERTIES
  OUTPUT_NAME Veltrane
  PREFIX lib
  LIBRARY_OUTPUT_DIRECTORY "${VELTRANE_LV2_BUNDLE}"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  # relinked (and so described again) when the description's writer changes
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map;$<TARGET_FILE:veltrane-lv2-bundle>")
target_link_options(Veltrane_LV2 PRIVATE
  "-Wl,--no-undefined"
  "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")
add_custom_command(TARGET Veltrane_LV2 POST_BUILD
  COMMAND veltrane-lv2-bundle "$<TARGET_FILE_DIR:Veltrane_LV2>"
  VERBATIM)
