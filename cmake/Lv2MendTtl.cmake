# Runs lv2/dsp-ttl.awk over the bundle's dsp.ttl in place (see Lv2Module.cmake).
# -D TTL=<dsp.ttl> -D SCRIPT=<dsp-ttl.awk> -D HIDDEN="<ids separated by spaces>"
execute_process(COMMAND awk -v "hidden=${HIDDEN}" -f "${SCRIPT}" "${TTL}"
  OUTPUT_FILE "${TTL}.mended" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mending ${TTL} failed")
endif()
file(RENAME "${TTL}.mended" "${TTL}")
