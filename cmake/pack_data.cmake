# Packs the staged set, music and web pages left out, into RUN_DIR/data.pak (through a new file and a rename).
# Included by the staging and thumbnail scripts: kit_pack_stage(<stage dir> <run dir> <pakbuild>).
function(kit_pack_stage stage run_dir pakbuild)
  file(REMOVE_RECURSE "${stage}-pak")
  file(COPY "${stage}/" DESTINATION "${stage}-pak" PATTERN "music" EXCLUDE PATTERN "web" EXCLUDE)
  execute_process(COMMAND "${pakbuild}" "${stage}-pak" "${run_dir}/data.pak.new" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pakbuild failed (${rc})")
  endif()
  file(REMOVE_RECURSE "${stage}-pak")
  file(RENAME "${run_dir}/data.pak.new" "${run_dir}/data.pak")
endfunction()
