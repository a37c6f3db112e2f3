# End-to-end check of the pak tools: pakbuild packs a folder tree, pakcat lists it and prints files
# byte for byte. cmake -DPAKBUILD=exe -DPAKCAT=exe -DWORK=dir -P check_tools.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/empty")
string(REPEAT "Stars = { orbit = true },\n" 400 text)
file(WRITE "${WORK}/src/Levels/One.LUA" "${text}")
file(WRITE "${WORK}/src/Levels/Sub/two.lev" "Level = 2\n")
file(WRITE "${WORK}/src/readme.txt" "r")
# A picture's data is compressed already: stored, however well LZMA would shrink what follows its signature.
string(ASCII 137 png_first)
string(ASCII 26 png_eof)
file(WRITE "${WORK}/src/Images/Star.png" "${png_first}PNG\r\n${png_eof}\n${text}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}/empty" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}): ${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Paths are stored lower-case and found whatever the case of the request.
run("${PAKBUILD}" "${WORK}/src" "${WORK}/data.pak")
run("${PAKCAT}" "${WORK}/data.pak")
set(expected "     10408 stored images/star.png\n     10400 lzma   levels/one.lua\n        10 stored levels/sub/two.lev\n         1 stored readme.txt\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "listing differs:\n${out}\nexpected:\n${expected}")
endif()
foreach(pair "LEVELS/One.lua|Levels/One.LUA" "levels/SUB/two.lev|Levels/Sub/two.lev")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 request)
  list(GET pair 1 source)
  execute_process(COMMAND "${PAKCAT}" "${WORK}/data.pak" "${request}" WORKING_DIRECTORY "${WORK}/empty"
                  OUTPUT_FILE "${WORK}/out" RESULT_VARIABLE rc)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/out" "${WORK}/src/${source}" RESULT_VARIABLE diff)
  if(NOT rc EQUAL 0 OR NOT diff EQUAL 0)
    message(FATAL_ERROR "pakcat of ${request} differs from ${source}")
  endif()
endforeach()
