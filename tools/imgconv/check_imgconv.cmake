# Checks imgconv: PNG -> TGA -> PNG keeps every byte of the pixels (the TGA twice written is identical), a
# JPEG is written and read back, and a missing input or an unknown output format fails.
# cmake -DIMGCONV=exe -DWORK=dir -DINPUT=file.png -P check_imgconv.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run expect_rc)
  execute_process(COMMAND "${IMGCONV}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "imgconv ${ARGN}: exit code ${rc}, expected ${expect_rc}\n${out}${err}")
  endif()
endfunction()

run(0 "${INPUT}" "${WORK}/a.tga")
run(0 "${WORK}/a.tga" "${WORK}/b.png")
run(0 "${WORK}/b.png" "${WORK}/c.tga")
file(SHA256 "${WORK}/a.tga" first)
file(SHA256 "${WORK}/c.tga" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "PNG -> TGA -> PNG -> TGA changed the pixels")
endif()
run(0 "${WORK}/c" "${WORK}/d.jpg")
run(0 "${WORK}/d.jpg" "${WORK}/e.tga")
run(1 "${WORK}/missing.png" "${WORK}/f.tga")
run(2 "${WORK}/a.tga" "${WORK}/f.bmp")
if(EXISTS "${WORK}/f.tga" OR EXISTS "${WORK}/f.bmp")
  message(FATAL_ERROR "a failed conversion left a file behind")
endif()
