# Level thumbnails for the minimap: runs the program with "-shots" under the dummy drivers, with its
# settings and write folder in WORK, moves the levels/<name>.tga it writes into the staged set and packs
# the archive again. A failed check aborts the program and with it the build (its log is shown).
# cmake -DPROGRAM=exe -DSTAGE=dir -DRUN_DIR=dir -DWORK=dir -DPAKBUILD=exe -P level_shots.cmake
include("${CMAKE_CURRENT_LIST_DIR}/pack_data.cmake")
set(shots_dir "${RUN_DIR}/data/levels")
file(REMOVE_RECURSE "${WORK}" "${shots_dir}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{KIT_SETTINGS_FILE} "${WORK}/settings.ini")
set(ENV{XDG_DATA_HOME} "${WORK}/user")
# A runtime folder of its own too: a copy of the game the developer runs holds the one in the session, and a
# second start asked for the thumbnails then ends with status 1.
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
set(ENV{KIT_MESSAGEBOX_ANSWER} abort)
execute_process(COMMAND "${PROGRAM}" -shots RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 600)
if(NOT rc EQUAL 0)
  file(GLOB_RECURSE logs "${WORK}/user/*/space_log.txt")
  set(log "")
  foreach(l ${logs})
    file(READ "${l}" text)
    string(APPEND log "${text}")
  endforeach()
  message(FATAL_ERROR "level thumbnails: the program failed (${rc}):\n${out}\n${err}\n${log}")
endif()
file(GLOB shots "${shots_dir}/*.tga")
file(MAKE_DIRECTORY "${STAGE}/levels")
foreach(shot ${shots})
  file(COPY "${shot}" DESTINATION "${STAGE}/levels")
endforeach()
file(REMOVE_RECURSE "${shots_dir}")
kit_pack_stage("${STAGE}" "${RUN_DIR}" "${PAKBUILD}")
