# Runs one fuzz target for a bounded time: cmake -DFUZZER=exe -DWORK=dir -DSECONDS=n -DCORPUS="dirs"
# [-DMALLOC_LIMIT_MB=n] -P run_fuzzer.cmake
if(NOT DEFINED MALLOC_LIMIT_MB)
  set(MALLOC_LIMIT_MB 0)
endif()
file(MAKE_DIRECTORY "${WORK}/corpus")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=${MALLOC_LIMIT_MB}
          -artifact_prefix=${WORK}/ -print_final_stats=0 ${CORPUS}
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target ${FUZZER} failed (${rc}); crashing inputs are in ${WORK}")
endif()
