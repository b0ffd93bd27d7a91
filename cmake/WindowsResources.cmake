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
file(GLOB ZEV_GENRES_TOOL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/genres/*.cpp)
file(GLOB ZEV_GENRES_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/genres/*.h ${ZEV_SRC}/host/*.h
     ${ZEV_SRC}/host/posix/Win32*.h ${ZEV_SRC}/ui/*.h ${ZEV_SRC}/ui/resources/*.h)
set(ZEV_GENRES_DATA ${ZEV_SRC}/ui/resources/DialogTemplates.cpp ${ZEV_SRC}/ui/resources/IconData.cpp)
set(ZEV_MANIFEST ${ZEV_SRC}/ui/resources/app.manifest)

set(ZEV_GENRES ${CMAKE_CURRENT_BINARY_DIR}/genres-host)
set(ZEV_RES ${CMAKE_CURRENT_BINARY_DIR}/zevupdate.res)
set(ZEV_ICO ${CMAKE_CURRENT_BINARY_DIR}/zevupdate.ico)
set(ZEV_RES_OBJECT ${CMAKE_CURRENT_BINARY_DIR}/zevupdate_res.o)

list(TRANSFORM ZEV_VERSION_DEFINITIONS PREPEND -D OUTPUT_VARIABLE ZEV_GENRES_DEFINES)
add_custom_command(OUTPUT ${ZEV_GENRES}
  COMMAND ${ZEV_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${ZEV_SRC} ${ZEV_GENRES_DEFINES}
          -finput-charset=UTF-8 -fexec-charset=CP932
          ${ZEV_GENRES_TOOL} ${ZEV_GENRES_DATA} -o ${ZEV_GENRES}
  DEPENDS ${ZEV_GENRES_TOOL} ${ZEV_GENRES_DATA} ${ZEV_GENRES_HEADERS} ${CMAKE_SOURCE_DIR}/CMakeLists.txt
  COMMENT "Building the resource generator with the host compiler"
  VERBATIM)

add_custom_command(OUTPUT ${ZEV_RES} ${ZEV_ICO}
  COMMAND ${ZEV_GENRES} ${ZEV_MANIFEST} ${ZEV_RES} ${ZEV_ICO}
  DEPENDS ${ZEV_GENRES} ${ZEV_MANIFEST}
  COMMENT "Writing zevupdate.res"
  VERBATIM)

add_custom_command(OUTPUT ${ZEV_RES_OBJECT}
  COMMAND ${ZEV_WINDRES} -J res -O coff -i ${ZEV_RES} -o ${ZEV_RES_OBJECT}
  DEPENDS ${ZEV_RES}
  COMMENT "Converting zevupdate.res to an object"
  VERBATIM)

# Its own target, so that the resources can be built (and checked) alone.
add_custom_target(zevupdate_resources DEPENDS ${ZEV_RES_OBJECT})
target_sources(zevupdate PRIVATE ${ZEV_RES_OBJECT})
add_dependencies(zevupdate zevupdate_resources)
