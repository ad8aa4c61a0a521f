# The layer rules, checked on every build (cmake -DROOT=<source tree> [-DSTAMP=<file>] -P LayerCheck.cmake):
#   - engine/ includes no header of the game or the program;
#   - the game (app/ save/ battle/ arsenal/ menus/ platform/ crossmarketing/) includes no SDL,
#     libcurl or JNI header and nothing of desktop/: it reaches them through engine/.
# Every broken rule is listed with its file and line, and the check fails. With STAMP, the file
# is touched when every rule holds, so that the build reruns the check only after a change.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "LayerCheck: give -DROOT=<source tree>")
endif()

set(game_folders app save battle arsenal menus platform crossmarketing)
set(above_engine ${game_folders} desktop)
list(JOIN above_engine "|" above_engine_alternatives)
set(engine_forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./|(${above_engine_alternatives})/)")
set(game_forbidden
    "^[ \t]*#[ \t]*include[ \t]*[<\"]((SDL2/)?SDL[A-Za-z0-9_]*\\.h|curl/[^>\"]*|jni\\.h|jni_md\\.h|\\.\\./[^>\"]*|desktop/[^>\"]*)[>\"]")

set(broken "")
# check_folder(FOLDER PATTERN WHAT): every header and source under ROOT/FOLDER against PATTERN.
function(check_folder folder pattern what)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "#[ \t]*include")
    file(STRINGS "${file}" all_lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "${pattern}")
        list(FIND all_lines "${line}" index)
        math(EXPR number "${index} + 1")
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        string(STRIP "${line}" line)
        list(APPEND broken "${shown}:${number}: ${line}  (${what})")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

check_folder(engine "${engine_forbidden}" "the engine includes no header of the game or the program")
foreach(folder IN LISTS game_folders)
  check_folder(${folder} "${game_forbidden}" "the game reaches SDL, libcurl and JNI only through engine/, and the program not at all")
endforeach()

if(broken)
  list(JOIN broken "\n  " shown)
  message(FATAL_ERROR "Layer rules broken:\n  ${shown}\n")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
