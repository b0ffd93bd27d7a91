# Cross build for 64-bit Windows with the posix thread model of MinGW-w64
# (Debian: g++-mingw-w64-x86-64-posix): the Win32 conformance suite, whose
# GoogleTest needs std::mutex.
set(ZEV_MINGW_TRIPLE x86_64-w64-mingw32)
set(ZEV_MINGW_PROCESSOR x86_64)
set(ZEV_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
