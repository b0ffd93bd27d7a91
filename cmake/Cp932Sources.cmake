# Japanese texts are written in UTF-8 and stored as code page 932 bytes.
#
# g++ converts them itself (-fexec-charset=CP932). clang has no such charset:
# for it each source is rewritten at build time with its non-ASCII characters
# as the octal escapes of their code page 932 bytes (tools/cp932escape), and
# the rewritten copy is compiled instead. The test cp932_literals_agree
# (fuzz/CMakeLists.txt) checks that g++ makes the same code of both forms.
#
#   zev_cp932_sources(<out-var> <source>...)
# sets <out-var> to the sources to compile in their place.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZEV_CP932_ESCAPE OFF)
else()
  set(ZEV_CP932_ESCAPE ON)
  add_executable(zev_cp932escape ${CMAKE_SOURCE_DIR}/tools/cp932escape/main.cpp)
endif()

# Every source given to zev_cp932_sources, as "original|escaped" pairs.
set_property(GLOBAL PROPERTY ZEV_CP932_PAIRS "")

function(zev_cp932_sources out_var)
  set(result)
  foreach(source ${ARGN})
    if(NOT ZEV_CP932_ESCAPE)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
      list(APPEND result ${source})
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    set(escaped ${CMAKE_BINARY_DIR}/cp932/${rel})
    get_filename_component(escaped_dir ${escaped} DIRECTORY)
    add_custom_command(OUTPUT ${escaped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${escaped_dir}
      COMMAND zev_cp932escape ${source} ${escaped}
      DEPENDS zev_cp932escape ${source}
      COMMENT "Escaping the code page 932 texts of ${rel}"
      VERBATIM)
    # Includes relative to the original file still resolve.
    get_filename_component(dir ${source} DIRECTORY)
    set_source_files_properties(${escaped} PROPERTIES COMPILE_OPTIONS "-iquote;${dir}")
    list(APPEND result ${escaped})
    set_property(GLOBAL APPEND PROPERTY ZEV_CP932_PAIRS "${source}|${escaped}")
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()
