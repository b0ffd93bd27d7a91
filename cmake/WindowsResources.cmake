# The Windows resources of zevupdate (included from src/CMakeLists.txt for WIN32).
#
# The host tool genres, built here with the machine's own C++ compiler, writes
# zevupdate.res from the same dialog template and icon data that the Linux host
# builds its dialogs from; windres turns that file into an object for the link.
# The Linux build builds the same tool as the target zev_genres, and the
# resource test checks what it writes.

find_program(ZEV_HOST_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
if(NOT ZEV_WINDRES)
  find_program(ZEV_WINDRES NAMES ${CMAKE_RC_COMPILER} windres REQUIRED)
endif()

set(ZEV_SRC ${CMAKE_SOURCE_DIR}/src)
set(ZEV_GENRES_TOOL
  ${CMAKE_SOURCE_DIR}/tools/genres/Cp932.cpp
  ${CMAKE_SOURCE_DIR}/tools/genres/Resources.cpp
  ${CMAKE_SOURCE_DIR}/tools/genres/main.cpp)
# What those and the data include: a custom command has no scan of its own.
set(ZEV_GENRES_HEADERS
  ${CMAKE_SOURCE_DIR}/tools/genres/Bytes.h
  ${CMAKE_SOURCE_DIR}/tools/genres/Cp932.h
  ${CMAKE_SOURCE_DIR}/tools/genres/Resources.h
  ${ZEV_SRC}/host/DialogTemplate.h
  ${ZEV_SRC}/host/posix/Win32Api.h
  ${ZEV_SRC}/host/posix/Win32Types.h
  ${ZEV_SRC}/host/winapi.h
  ${ZEV_SRC}/ui/resource.h
  ${ZEV_SRC}/ui/resources/DialogTemplates.h
  ${ZEV_SRC}/ui/resources/IconData.h)
set(ZEV_GENRES_DATA ${ZEV_SRC}/ui/resources/DialogTemplates.cpp ${ZEV_SRC}/ui/resources/IconData.cpp)
set(ZEV_MANIFEST ${ZEV_SRC}/ui/resources/app.manifest)

set(ZEV_GENRES ${CMAKE_CURRENT_BINARY_DIR}/genres-host)

list(TRANSFORM ZEV_VERSION_DEFINITIONS PREPEND -D OUTPUT_VARIABLE ZEV_GENRES_FLAGS)
if(ZEV_WERROR)
  list(APPEND ZEV_GENRES_FLAGS -Werror)
endif()
add_custom_command(OUTPUT ${ZEV_GENRES}
  COMMAND ${ZEV_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -I${ZEV_SRC} ${ZEV_GENRES_FLAGS}
          -finput-charset=UTF-8 -fexec-charset=CP932
          ${ZEV_GENRES_TOOL} ${ZEV_GENRES_DATA} -o ${ZEV_GENRES}
  DEPENDS ${ZEV_GENRES_TOOL} ${ZEV_GENRES_DATA} ${ZEV_GENRES_HEADERS} ${CMAKE_SOURCE_DIR}/CMakeLists.txt
  COMMENT "Building the resource generator with the host compiler"
  VERBATIM)

# NAME.res and NAME.ico from MANIFEST and the shared template and icon data,
# and NAME_res.o for the link; the object's path goes into OUT_VAR.
function(zev_resource_object name manifest out_var)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${name}.ico)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_res.o)
  add_custom_command(OUTPUT ${res} ${ico}
    COMMAND ${ZEV_GENRES} ${manifest} ${res} ${ico}
    DEPENDS ${ZEV_GENRES} ${manifest}
    COMMENT "Writing ${name}.res"
    VERBATIM)
  add_custom_command(OUTPUT ${object}
    COMMAND ${ZEV_WINDRES} -J res -O coff -i ${res} -o ${object}
    DEPENDS ${res}
    COMMENT "Converting ${name}.res to an object"
    VERBATIM)
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

zev_resource_object(zevupdate ${ZEV_MANIFEST} ZEV_RES_OBJECT)

# Its own target, so that the resources can be built (and checked) alone.
add_custom_target(zevupdate_resources DEPENDS ${ZEV_RES_OBJECT})
target_sources(zevupdate PRIVATE ${ZEV_RES_OBJECT})
add_dependencies(zevupdate zevupdate_resources)

# A test build of the same program whose manifest asks for no code page
# (activeCodePage left out): it runs in the system's, so that the end-to-end
# lane under another system code page tests the program's own conversions,
# not the manifest. Never shipped.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEV_MANIFEST})
file(READ ${ZEV_MANIFEST} ZEV_MANIFEST_TEXT)
string(REGEX REPLACE "[ \t]*<!--[^\n]*-->\n[ \t]*<activeCodePage[^\n]*\n" "" ZEV_ANY_CP_MANIFEST_TEXT
                     "${ZEV_MANIFEST_TEXT}")
if(ZEV_ANY_CP_MANIFEST_TEXT STREQUAL ZEV_MANIFEST_TEXT OR ZEV_ANY_CP_MANIFEST_TEXT MATCHES "activeCodePage")
  message(FATAL_ERROR "${ZEV_MANIFEST}: no activeCodePage element, with its comment line, to leave out")
endif()
set(ZEV_ANY_CP_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/app-any-cp.manifest)
file(WRITE ${ZEV_ANY_CP_MANIFEST} "${ZEV_ANY_CP_MANIFEST_TEXT}")
zev_resource_object(zevupdate-any-cp ${ZEV_ANY_CP_MANIFEST} ZEV_ANY_CP_RES_OBJECT)
add_executable(zevupdate-any-cp ${ZEV_SRC}/app/TheApp.cpp ${ZEV_ANY_CP_RES_OBJECT})
target_link_libraries(zevupdate-any-cp PRIVATE zev_main zev_updater)
target_link_options(zevupdate-any-cp PRIVATE -static -mwindows)
