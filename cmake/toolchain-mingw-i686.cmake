# Cross build for 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686-win32).
# This is the program that ships.
set(ZEV_MINGW_TRIPLE i686-w64-mingw32)
set(ZEV_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
