# Checks that each source rewritten for clang by zev_cp932_sources means the
# same bytes as the original compiled by g++ with -fexec-charset=CP932: g++
# compiles both forms to assembly, which must be identical.
#
#   cmake -DPAIRS_FILE=<file> -DGXX=<g++> -DINCLUDE=<dir> -DWORK=<dir> -P Cp932Agree.cmake
# PAIRS_FILE holds one "original|escaped" pair a line.

file(STRINGS ${PAIRS_FILE} pairs)
if(NOT pairs)
  message(FATAL_ERROR "no rewritten sources listed in ${PAIRS_FILE}")
endif()
file(MAKE_DIRECTORY ${WORK})

set(failed 0)
set(checked 0)
foreach(pair ${pairs})
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 original)
  list(GET parts 1 escaped)
  get_filename_component(name ${original} NAME_WE)
  get_filename_component(dir ${original} DIRECTORY)
  set(flags -std=c++20 -O1 -S -I${INCLUDE} -iquote ${dir})
  execute_process(COMMAND ${GXX} ${flags} -finput-charset=UTF-8 -fexec-charset=CP932 ${original}
                          -o ${WORK}/${name}.gcc.s
                  RESULT_VARIABLE r1)
  execute_process(COMMAND ${GXX} ${flags} ${escaped} -o ${WORK}/${name}.escaped.s RESULT_VARIABLE r2)
  if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0)
    message(SEND_ERROR "${original}: g++ failed")
    math(EXPR failed "${failed} + 1")
    continue()
  endif()
  # Only the .file directive may name the input differently.
  file(READ ${WORK}/${name}.gcc.s a)
  file(READ ${WORK}/${name}.escaped.s b)
  string(REGEX REPLACE "\t\\.file\t[^\n]*\n" "" a "${a}")
  string(REGEX REPLACE "\t\\.file\t[^\n]*\n" "" b "${b}")
  if(NOT a STREQUAL b)
    message(SEND_ERROR "${original}: the escaped copy ${escaped} compiles to other bytes")
    math(EXPR failed "${failed} + 1")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
message(STATUS "${checked} sources compared, ${failed} differ")
if(failed GREATER 0)
  message(FATAL_ERROR "code page 932 texts differ between the compilers")
endif()
