# Runs one fuzz target for a bounded time: cmake -DFUZZER=exe -DWORK=dir -DSECONDS=n -DCORPUS="dirs" -P run_fuzzer.cmake
file(MAKE_DIRECTORY "${WORK}/corpus")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048
          -artifact_prefix=${WORK}/ -print_final_stats=0 ${CORPUS}
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target ${FUZZER} failed (${rc}); crashing inputs are in ${WORK}")
endif()
