# Runs the library graph check on two small projects: the layered one passes, the one with a cycle fails
# and names the libraries of the cycle.
# -DCHECK=<check_library_graph.sh> -DFIXTURES=<this folder> -DWORK=<scratch folder> -DC_COMPILER=<cc>
foreach(fixture layered cycle)
  set(build "${WORK}/${fixture}")
  file(REMOVE_RECURSE "${build}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${FIXTURES}/${fixture}" -B "${build}" -G Ninja
                          "-DCMAKE_C_COMPILER=${C_COMPILER}"
                  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE configure_errors)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "fixture '${fixture}' did not configure: ${configure_errors}")
  endif()
  execute_process(COMMAND "${CHECK}" "${build}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${fixture}: exit ${result}\n${out}${err}")
  if(fixture STREQUAL "layered")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the layered fixture was reported as having a cycle")
    endif()
    if(NOT out MATCHES "high -> low middle")
      message(FATAL_ERROR "the printed graph lacks the edges of 'high'")
    endif()
  else()
    if(result EQUAL 0)
      message(FATAL_ERROR "the cycle low -> high -> middle -> low passed the check")
    endif()
    foreach(lib low middle high)
      if(NOT err MATCHES "  ${lib}\n")
        message(FATAL_ERROR "the cycle report does not name '${lib}'")
      endif()
    endforeach()
  endif()
endforeach()
