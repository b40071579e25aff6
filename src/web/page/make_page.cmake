# Writes the page a host serves (PAGE_DIR) from the files the build made
# (PARTS): one build of the page, named so that no visit can mix two builds.
#
#   cmake -DPARTS=... -DPAGE_DIR=... -DSOURCE_LINK=... [-DEXTRA_SCRIPT=name] -P make_page.cmake
#
# SOURCE_LINK is where the page's links to its source go. The build id is
# made from the contents of every file in PARTS (and SOURCE_LINK), so a
# change to any of them gives a new one. Every file the page loads (the
# engine, its wasm, the page's scripts, the glyph files of every step, the
# icons, the manifest) carries its own content hash in its name: a name
# always stands for the same bytes, so neither the browser's cache nor the
# worker's can give a visit a file of another build. The engine also carries
# the build id, which the page's script checks. index.html (from
# index.html.in) and the service worker (kopa_sw.js, from kopa_sw.js.in) keep
# their names and hold the build id and the names; so do the notices and the
# source archive, which are linked for people to read. Files of earlier
# builds are removed from PAGE_DIR.

cmake_minimum_required(VERSION 3.25)

set(templates index.html.in kopa_sw.js.in kopa.webmanifest.in notices.html.in)
file(GLOB names RELATIVE ${PARTS} ${PARTS}/*)
list(SORT names)

set(sums "")
foreach(name IN LISTS names)
  if(NOT IS_DIRECTORY ${PARTS}/${name})
    file(SHA256 ${PARTS}/${name} sum)
    string(APPEND sums "${name} ${sum}\n")
  endif()
endforeach()
string(SHA256 build "${sums}source ${SOURCE_LINK}\n")
string(SUBSTRING ${build} 0 16 KOPA_BUILD)

file(MAKE_DIRECTORY ${PAGE_DIR})
set(written index.html kopa_sw.js)
set(table "")
set(start "'./'")
set(on_use "")

# stage(NAME PART): the file PART (in PAGE_DIR, written whole under a
# temporary name, so that a host copying this folder while it is written
# never serves half a file) put in place as NAME with its hash in the name;
# FILE_<NAME> is the name it got.
macro(stage name part)
  file(SHA256 ${part} sum)
  string(SUBSTRING ${sum} 0 10 sum)
  string(REGEX REPLACE "^([^.]*)\\.(.*)$" "\\1.${sum}.\\2" staged ${name})
  if(EXISTS ${PAGE_DIR}/${staged})
    file(REMOVE ${part})
  else()
    file(RENAME ${part} ${PAGE_DIR}/${staged})
  endif()
  if("${name}" MATCHES "\\.(js|wasm|bin)$")
    string(APPEND table ",\"${name}\":\"${staged}\"")
  endif()
  listed(${name} ${staged})
endmacro()

# listed(NAME STAGED): STAGED is part of the build, and NAME's FILE_
# variable (upper case, other characters as _) names it. The worker's
# install fetches what a start needs but its glyphs: the page, its scripts,
# the engine, and what the browser fetches with them (the icon, the manifest
# and a launcher's icon). The glyphs a start needs are those of the step the
# page draws at, which only the page knows: it names them to the worker with
# the rest it fetched before the worker answered, so a first visit fetches
# no other step's. The rest is kept by the worker once first fetched.
macro(listed name staged)
  list(APPEND written ${staged})
  string(TOUPPER ${name} variable)
  string(REGEX REPLACE "[^A-Z0-9]" "_" variable ${variable})
  set(FILE_${variable} ${staged})
  if("${name}" MATCHES "^kopa(_page|_test)?\\.(js|wasm)$|^kopa(\\.webmanifest|\\.png|-192\\.png)$")
    string(APPEND start ", '${staged}'")
  else()
    string(APPEND on_use "${on_use_sep}'${staged}'")
    set(on_use_sep ", ")
  endif()
endmacro()

foreach(name IN LISTS names)
  if(IS_DIRECTORY ${PARTS}/${name} OR name IN_LIST templates)
    continue()
  endif()
  # The source is carried only when the page links to it.
  if(name STREQUAL "kopa-source.tar.gz" AND NOT SOURCE_LINK STREQUAL name)
    continue()
  endif()
  if(name MATCHES "\\.(txt|html|tar\\.gz)$")
    # For people to read, under the names the notices give.
    file(COPY_FILE ${PARTS}/${name} ${PAGE_DIR}/${name} ONLY_IF_DIFFERENT)
    listed(${name} ${name})
    continue()
  endif()
  set(part ${PAGE_DIR}/.${name}.part)
  if(name STREQUAL "kopa.js")
    # The engine says which build it is.
    file(READ ${PARTS}/${name} engine)
    file(WRITE ${part} "${engine};createKopa.build='${KOPA_BUILD}';\n")
  elseif(name MATCHES "\\.js$")
    # Our scripts travel without their comment lines (the source archive
    # has them).
    file(READ ${PARTS}/${name} script)
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" script "\n${script}")
    string(SUBSTRING "${script}" 1 -1 script)
    file(WRITE ${part} "${script}")
  else()
    file(COPY_FILE ${PARTS}/${name} ${part})
  endif()
  stage(${name} ${part})
endforeach()

# The manifest names the icons.
configure_file(${PARTS}/kopa.webmanifest.in ${PAGE_DIR}/.kopa.webmanifest.part @ONLY)
stage(kopa.webmanifest ${PAGE_DIR}/.kopa.webmanifest.part)

string(SUBSTRING "${table}" 1 -1 table)
set(KOPA_FILES "{\"build\":\"${KOPA_BUILD}\",\"files\":{${table}}}")
set(KOPA_EXTRA_SCRIPT "")
if(EXTRA_SCRIPT)
  string(TOUPPER ${EXTRA_SCRIPT} variable)
  string(REGEX REPLACE "[^A-Z0-9]" "_" variable ${variable})
  set(KOPA_EXTRA_SCRIPT "<script src=\"${FILE_${variable}}\"></script>\n")
endif()
set(KOPA_SOURCE_LINK ${SOURCE_LINK})
configure_file(${PARTS}/notices.html.in ${PAGE_DIR}/notices.html @ONLY)
listed(notices.html notices.html)
set(KOPA_START_FILES ${start})
set(KOPA_ON_USE_FILES ${on_use})
configure_file(${PARTS}/index.html.in ${PAGE_DIR}/index.html @ONLY)
configure_file(${PARTS}/kopa_sw.js.in ${PAGE_DIR}/kopa_sw.js @ONLY)
file(READ ${PAGE_DIR}/kopa_sw.js script)
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" script "\n${script}")
string(SUBSTRING "${script}" 1 -1 script)
file(WRITE ${PAGE_DIR}/kopa_sw.js "${script}")

# What an earlier build left.
file(GLOB present RELATIVE ${PAGE_DIR} ${PAGE_DIR}/* ${PAGE_DIR}/.*)
foreach(name IN LISTS present)
  if(NOT name IN_LIST written)
    file(REMOVE_RECURSE ${PAGE_DIR}/${name})
  endif()
endforeach()
