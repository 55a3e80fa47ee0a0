# The VST3 module leaves only the three entry points of the VST3 module interface visible
# (without the version script 28 template instances leak on Linux; PE exports only what the
# module-definition file names).
if(WIN32)
  target_sources(Veltrane_VST3 PRIVATE "${PROJECT_SOURCE_DIR}/cmake/windows/vst3-exports.def")
  target_compile_options(Veltrane_VST3 PRIVATE -Wa,-mbig-obj) # the wrapper's object exceeds 2^16 sections
  veltrane_add_version_resource(Veltrane_VST3 "Veltrane VST3 plug-in" "Veltrane.vst3")
  set_target_properties(Veltrane_VST3 PROPERTIES LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/windows/vst3-exports.def")
else()
  target_link_options(Veltrane_VST3 PRIVATE "-Wl,--no-undefined"
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map")
  set_target_properties(Veltrane_VST3 PROPERTIES LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map")
endif()
