# Shared part of the MinGW-w64 toolchain files: set ZEV_MINGW_TRIPLE and
# ZEV_MINGW_PROCESSOR first.
# The program has one thread and uses no C++ threading (no std::thread,
# std::mutex or the like), so it is built with the compilers of the win32
# thread model: the -posix ones would link winpthreads, which brings imports
# such as SuspendThread, SetThreadContext and OpenProcess into a program that
# never calls them. Everything is linked statically so that the program is
# one .exe, and release builds are stripped.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ZEV_MINGW_PROCESSOR})

# The conformance suite's build takes the posix ones (ZEV_MINGW_THREADS):
# GoogleTest needs std::mutex, which the win32 model's C++ library lacks.
if(NOT ZEV_MINGW_THREADS)
  set(ZEV_MINGW_THREADS win32)
endif()
set(CMAKE_C_COMPILER ${ZEV_MINGW_TRIPLE}-gcc-${ZEV_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${ZEV_MINGW_TRIPLE}-g++-${ZEV_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${ZEV_MINGW_TRIPLE}-windres)
set(ZEV_WINDRES ${ZEV_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
