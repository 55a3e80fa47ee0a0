# The Windows DLL: PE ignores symbol visibility, so a module-definition file names the one
# export; a version resource tells Explorer and hosts what the file is.
target_sources(Veltrane_CLAP PRIVATE "${CMAKE_CURRENT_LIST_DIR}/exports.def")
veltrane_add_version_resource(Veltrane_CLAP "Veltrane CLAP plug-in" "Veltrane.clap")
set_target_properties(Veltrane_CLAP PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
  LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/exports.def")
target_link_options(Veltrane_CLAP PRIVATE "-Wl,--no-undefined")
