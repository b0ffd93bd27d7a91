# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64-win32).
# This is the build that the end-to-end tests run under Wine.
set(ZEV_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZEV_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
