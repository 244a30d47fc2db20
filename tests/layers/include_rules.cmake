# Which way the includes run. core/ and the window folders include no windows.h, no Qt header and
# no backend folder: they build on every system, and the tests drive them over the headless
# toolkit. No room includes one above it: core no window, program/ (what the windows share) no
# window, the windows not shell/ (the start-up). A broken rule is one line, file:line and the
# include; the run then fails.
#   cmake -DSOURCE_DIR=<checkout> -P tests/layers/include_rules.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "include_rules: SOURCE_DIR is not set")
endif()

set(system_only "[<\"]([Ww][Ii][Nn][Dd][Oo][Ww][Ss]\\.[Hh]|Q[A-Za-z0-9_]*(/[^>\"]*)?)[>\"]")
set(backends "[<\"]platform/(win32|qt|linux|headless)/")
set(windows "[<\"](shell|countdown|settings_about|program)/")
set(start_up "[<\"]shell/")

# room, then the includes it may not have
set(rules
    "core|${system_only}|${backends}|${windows}"
    "program|${system_only}|${backends}|[<\"](shell|countdown|settings_about)/"
    "countdown|${system_only}|${backends}|${start_up}"
    "settings_about|${system_only}|${backends}|${start_up}"
    "shell|${system_only}|${backends}")

set(broken 0)
foreach(rule IN LISTS rules)
  # The room is the word before the first bar; the rest is one alternation of patterns.
  string(FIND "${rule}" "|" bar)
  string(SUBSTRING "${rule}" 0 ${bar} room)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${rule}" ${bar} -1 forbidden)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${room}/*.h" "${SOURCE_DIR}/${room}/*.cpp")
  if(NOT files)
    message(SEND_ERROR "include_rules: ${room}/ holds no source; the rules name a room that moved")
    set(broken 1)
  endif()
  foreach(file IN LISTS files)
    # One list item a line: the characters that a CMake list gives a meaning of its own go first.
    file(READ "${file}" content)
    string(REGEX REPLACE "[][;\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(.*)$")
        set(target "${CMAKE_MATCH_1}")
        if(target MATCHES "^(${forbidden})")
          file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
          message(SEND_ERROR "${shown}:${number}: ${room}/ may not include ${target}")
          set(broken 1)
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "include_rules: an include runs the wrong way (see above)")
endif()
