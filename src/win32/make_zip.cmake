# Packs the Windows program's zip: kopa.exe and FILES, flat, in one folder
# named after the zip, README-ja.txt as README.txt. Run by the build with -DZIP -DPROGRAM -DFILES -DWORK.
get_filename_component(name ${ZIP} NAME_WLE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/${name})
file(COPY ${PROGRAM} ${FILES} DESTINATION ${WORK}/${name})
# The README in Japanese is the README of the zip.
file(RENAME ${WORK}/${name}/README-ja.txt ${WORK}/${name}/README.txt)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${name}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()
