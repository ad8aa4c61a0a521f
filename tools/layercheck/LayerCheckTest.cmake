# The layer check itself, tried on a small tree with one planted fault of each kind
# (cmake -DCHECK=<LayerCheck.cmake> -DWORK=<scratch folder> -P LayerCheckTest.cmake): a clean
# tree passes, and each plant fails the check with its file and line named.
cmake_minimum_required(VERSION 3.25)

function(run_check root out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/engine/Node.h "#pragma once\n#include <vector>\n")
  file(WRITE ${root}/engine/SdlWindow.cpp "#include \"engine/Node.h\"\n#include <SDL.h>\n#include <curl/curl.h>\n")
  file(WRITE ${root}/battle/GameScene.h "#pragma once\n#include \"engine/Node.h\"\n#include \"arsenal/Energy.h\"\n")
  file(WRITE ${root}/battle/enemies/Bullet.cpp "#include \"battle/GameScene.h\"\n")
  file(WRITE ${root}/arsenal/Energy.h "#pragma once\n// mentions SDL.h in a comment only\n")
endfunction()

set(clean ${WORK}/clean)
write_tree(${clean})
run_check(${clean} result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a tree that keeps the rules fails the check:\n${text}")
endif()

# plant: file, line to add, what the check must name
set(plants
  "battle/enemies/Bullet.cpp|#include <SDL.h>|battle/enemies/Bullet.cpp:2: #include <SDL.h>"
  "battle/GameScene.h|  #  include \"SDL_mixer.h\"|battle/GameScene.h:4: #  include \"SDL_mixer.h\""
  "arsenal/Energy.h|#include <curl/curl.h>|arsenal/Energy.h:3: #include <curl/curl.h>"
  "app/Host.cpp|#include <jni.h>|app/Host.cpp:1: #include <jni.h>"
  "menus/Title.cpp|#include \"desktop/Options.h\"|menus/Title.cpp:1: #include \"desktop/Options.h\""
  "engine/Node.h|#include \"battle/GameScene.h\"|engine/Node.h:3: #include \"battle/GameScene.h\""
  "engine/Node.h|#include \"../arsenal/Energy.h\"|engine/Node.h:3: #include \"../arsenal/Energy.h\"")
foreach(plant IN LISTS plants)
  string(REPLACE "|" ";" parts "${plant}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 named)
  set(root ${WORK}/planted)
  write_tree(${root})
  file(APPEND ${root}/${file} "${line}\n")
  run_check(${root} result text)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check lets through ${line} in ${file}")
  endif()
  string(FIND "${text}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check fails on ${line} in ${file} without naming it (${named}):\n${text}")
  endif()
endforeach()
message(STATUS "the layer check passes a clean tree and names each of the planted includes")
