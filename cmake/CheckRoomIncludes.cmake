# Fails when a room's file includes a header of a room it does not build on. Run at build time
# with -DLIST=<file> naming a script that sets ROOM, FILES, ROOMS (every room folder) and ALLOWED
# (the room's own folder and those of the rooms it builds on), and -DSTAMP=<file> to touch.
cmake_minimum_required(VERSION 3.25)
include(${LIST})
set(bad "")
foreach(f ${FILES})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
  foreach(l ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*$" "\\1" dir "${l}")
    if(dir IN_LIST ROOMS AND NOT dir IN_LIST ALLOWED)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${l}")
      string(APPEND bad "\n  ${f} includes ${header}: the ${ROOM} room does not build on ${dir}/")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "/, " from "${ALLOWED}")
  message(FATAL_ERROR "an include against the rooms' dependencies:${bad}\n"
                      "(the ${ROOM} room includes only from engine/ and ${from}/; a room's "
                      "dependencies are declared in CMakeLists.txt)")
endif()
file(TOUCH ${STAMP})
