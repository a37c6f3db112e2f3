# Copies of shipped layouts with one fault each must fail `layoutdump --all` with that fault's line, and
# the same layout unchanged must pass, in a data folder of the built fonts, texts and frame picture.
# cmake -DLAYOUTDUMP=exe -DGAMEDATA=dir -DWORK=dir -P check_layout_faults.cmake
set(failed "")
# Writes the layout unchanged (it must pass), then with `pattern` replaced (it must fail with `expected`).
function(fault_case name layout pattern replacement expected)
  set(folder "${WORK}/${name}")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY "${GAMEDATA}/fonts" "${GAMEDATA}/language" "${GAMEDATA}/dialog_box.png" DESTINATION "${folder}")
  file(READ "${GAMEDATA}/${layout}" text)
  file(WRITE "${folder}/${layout}" "${text}")
  execute_process(COMMAND "${LAYOUTDUMP}" --data "${folder}" --all OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message("${name}: the unchanged ${layout} fails:\n${out}")
    set(failed "${failed} ${name}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "${pattern}" "${replacement}" broken "${text}")
  if("${broken}" STREQUAL "${text}")
    message("${name}: '${pattern}' is not in ${layout}")
    set(failed "${failed} ${name}" PARENT_SCOPE)
    return()
  endif()
  file(WRITE "${folder}/${layout}" "${broken}")
  execute_process(COMMAND "${LAYOUTDUMP}" --data "${folder}" --all OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  string(FIND "${out}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message("${name}: expected exit 1 and a line with \"${expected}\", got exit ${rc}:\n${out}")
    set(failed "${failed} ${name}" PARENT_SCOPE)
  endif()
endfunction()

fault_case(lost_id tutorial_level_complete.xml "<button id=\"next_level\"[^\n]*\n" ""
  "no panel 'next_level' that the code finds")
fault_case(wide_label tutorial_level_complete.xml "\\$\\$RESTART_LEVEL\\$\\$Restart" "Restart from the very beginning"
  "label 'Restart from the very beginning' is")
fault_case(partial_row level_select.xml "height=\"330\" font" "height=\"340\" font"
  "list 'levels_list' shows a partial row")
fault_case(across_list_frame level_select.xml "405;130" "425;130"
  "control 'list_up' (425,130,32,36) crosses the frame")
fault_case(outside_frame tutorial_level_complete.xml "\\$:2 170;-26" "$:2 200;-26"
  "control 'main_menu' (403,190,155,44) lies outside the dialog's frame")
fault_case(text_over_edge tutorial_level_complete.xml "\\$:8 0;26" "$:8 0;2"
  "text 'title' (")
if(failed)
  message(FATAL_ERROR "layoutdump let faults through:${failed}")
endif()
