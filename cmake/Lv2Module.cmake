# The LV2 library exports lv2/Lv2Entry.cpp's descriptor, which wraps JUCE's: JUCE's client is
# compiled with its entry point renamed. After JUCE's helper has written the bundle's .ttl files,
# lv2/dsp-ttl.awk mends dsp.ttl: scale points in plain values, and the settings the engine never
# hears kept out of automation. That list is the parameter table's rows that are not heard
# (tests/formats/Lv2BundleTest.cpp holds the two together).
set(VELTRANE_LV2_HIDDEN_PARAMETERS feedback preDelayMs eqLowFreq eqLowGain eqLowQ eqMidFreq eqMidGain eqMidQ
  eqHighFreq eqHighGain eqHighQ epicEngineMode)
list(JOIN VELTRANE_LV2_HIDDEN_PARAMETERS " " hidden_parameters)
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
  PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=veltrane_juce_lv2_descriptor")
target_sources(Veltrane_LV2 PRIVATE "${PROJECT_SOURCE_DIR}/lv2/Lv2Entry.cpp")
target_link_options(Veltrane_LV2 PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")
set_target_properties(Veltrane_LV2 PROPERTIES LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")

add_custom_command(TARGET Veltrane_LV2 POST_BUILD
  COMMAND "${CMAKE_COMMAND}" "-DTTL=$<TARGET_FILE_DIR:Veltrane_LV2>/dsp.ttl"
          "-DSCRIPT=${PROJECT_SOURCE_DIR}/lv2/dsp-ttl.awk" "-DHIDDEN=${hidden_parameters}"
          -P "${PROJECT_SOURCE_DIR}/cmake/Lv2MendTtl.cmake"
  VERBATIM)
