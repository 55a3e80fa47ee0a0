# A test program that hosts the VST3 plug-in through JUCE's own VST3 hosting. It compiles
# its own copy of JUCE, with hosting on, apart from the plug-in's shared code.
function(veltrane_add_vst3_test_host target plugin_path gtest_library)
  juce_add_console_app(${target} PRODUCT_NAME ${target})
  set(sources "${PROJECT_SOURCE_DIR}/tests/vst3")
  target_sources(${target} PRIVATE "${sources}/Vst3Session.cpp" "${sources}/Vst3HostTest.cpp"
    "${sources}/Vst3EditorTest.cpp" "${sources}/Vst3TestMain.cpp")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/clap" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${target} PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    VELTRANE_VST3_PATH="${plugin_path}"
    VELTRANE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  target_link_libraries(${target} PRIVATE
    juce::juce_audio_processors
    juce::juce_gui_basics
    juce::juce_recommended_config_flags
    ${gtest_library})
  add_dependencies(${target} Veltrane_VST3)
endfunction()
