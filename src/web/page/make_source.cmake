# Writes the source of the tree the page is built from as OUTPUT (a .tar.gz
# whose files lie under kopa/): the files git knows and those it would add
# (not the ignored build folders), or, outside a git checkout, every file but
# the build folders. Times, owners and order are fixed, so the same tree
# always gives the same bytes, and the page's build id changes only when the
# tree does.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P make_source.cmake
execute_process(COMMAND git -C ${SOURCE_DIR} ls-files -co --exclude-standard
  OUTPUT_VARIABLE listed RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  file(GLOB_RECURSE listed LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  list(FILTER listed EXCLUDE REGEX "^(build[^/]*|tmp|\\.git)/")
else()
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
endif()
list(SORT listed)
set(files "")
foreach(name IN LISTS listed)
  # Listed but deleted in the working tree: not part of it.
  if(EXISTS ${SOURCE_DIR}/${name} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${name})
    string(APPEND files "${name}\n")
  endif()
endforeach()
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(list_file ${output_dir}/.source-files)
file(WRITE ${list_file} "${files}")
execute_process(
  COMMAND tar --create --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner
          --mode=u+rw,go+r,go-w --transform=s,^,kopa/, --directory ${SOURCE_DIR}
          --verbatim-files-from --files-from ${list_file} --file -
  COMMAND gzip -9 -n
  OUTPUT_FILE ${OUTPUT}.part RESULTS_VARIABLE results)
string(REGEX MATCH "[^0;]" failed "${results}")
file(REMOVE ${list_file})
if(failed)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "the source archive could not be made: ${results}")
endif()
file(COPY_FILE ${OUTPUT}.part ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.part)
