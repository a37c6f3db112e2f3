# Stages the game data and lays it out beside the program:
#   STAGE              every file of the set (hand-written copies and generated output), as the data check reads it
#   RUN_DIR/data.pak   everything but the music and the web pages, packed
#   RUN_DIR/data/      the loose files: the music, which the player streams from the disk, the web pages,
#                      which the desktop's browser opens, and the fonts' licence texts (fonts/<folder>/*licen*),
#                      which the credits send the player to (they stay in the archive too)
#   RUN_DIR/vhw.dat, RUN_DIR/vhwb.dat   the 3D test's video card lists, loose
#   STAGE/manifest.lua the animation manifest, with a packed atlas picture for every frame folder
# cmake -DHANDWRITTEN=dir -DGENERATED=dir -DSTAGE=dir -DRUN_DIR=dir -DPAKBUILD=exe -DMANIFESTBUILD=exe -P stage_data.cmake
file(REMOVE_RECURSE "${STAGE}" "${STAGE}-pak")
file(MAKE_DIRECTORY "${STAGE}")

file(GLOB_RECURSE files RELATIVE "${HANDWRITTEN}" "${HANDWRITTEN}/*")
list(FILTER files EXCLUDE REGEX "^(recipes/|CMakeLists.txt$)")
foreach(f ${files})
  string(TOLOWER "${f}" lower)
  if(NOT lower STREQUAL f)
    message(FATAL_ERROR "data file name with capitals: ${f} (every data name is lower-case)")
  endif()
  configure_file("${HANDWRITTEN}/${f}" "${STAGE}/${f}" COPYONLY)
endforeach()
file(COPY "${GENERATED}/" DESTINATION "${STAGE}")
# The game's own manifest rebuild in data-preparation mode; its log (the whole text) is shown only on failure.
execute_process(COMMAND "${MANIFESTBUILD}" "${STAGE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the animation manifest failed (${rc}):\n${out}\n${err}")
endif()

# The archive holds everything the game opens through the file layer; music is streamed from loose files and
# the web pages are the browser's.
include("${CMAKE_CURRENT_LIST_DIR}/pack_data.cmake")
kit_pack_stage("${STAGE}" "${RUN_DIR}" "${PAKBUILD}")

file(REMOVE_RECURSE "${RUN_DIR}/data")
file(MAKE_DIRECTORY "${RUN_DIR}/data")
foreach(loose music web)
  if(EXISTS "${STAGE}/${loose}")
    file(COPY "${STAGE}/${loose}" DESTINATION "${RUN_DIR}/data")
  endif()
endforeach()
# The fonts' licence texts, where a player can open them: the credits say they lie beside the fonts in the data
# folder.
file(GLOB_RECURSE licences RELATIVE "${STAGE}" "${STAGE}/fonts/*licen*")
foreach(licence ${licences})
  get_filename_component(folder "${licence}" DIRECTORY)
  file(COPY "${STAGE}/${licence}" DESTINATION "${RUN_DIR}/data/${folder}")
endforeach()
# The 3D test's video card lists are read from the working folder, not from the archive.
foreach(list vhw.dat vhwb.dat)
  if(EXISTS "${STAGE}/${list}")
    file(COPY "${STAGE}/${list}" DESTINATION "${RUN_DIR}")
  endif()
endforeach()
