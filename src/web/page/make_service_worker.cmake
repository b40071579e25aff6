# Writes the page's service worker (kopa_sw.js) into PAGE_DIR from TEMPLATE:
# the list of the page's files, and a build name made from their contents,
# so that every change to the page gives a worker of its own.
#   cmake -DPAGE_DIR=... -DTEMPLATE=... -P make_service_worker.cmake
file(GLOB names RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(REMOVE_ITEM names kopa_sw.js)
list(SORT names)
set(files "'./'")
set(sums "")
foreach(name IN LISTS names)
  if(IS_DIRECTORY ${PAGE_DIR}/${name})
    continue()
  endif()
  file(SHA256 ${PAGE_DIR}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  string(APPEND files ", '${name}'")
endforeach()
string(SHA256 build "${sums}")
string(SUBSTRING ${build} 0 16 KOPA_PAGE_BUILD)
set(KOPA_PAGE_FILES ${files})
configure_file(${TEMPLATE} ${PAGE_DIR}/kopa_sw.js @ONLY)
