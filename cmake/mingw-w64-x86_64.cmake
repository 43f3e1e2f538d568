# Cross-compiles for 64-bit Windows with Debian's mingw-w64 and runs the results under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_orvanta_target x86_64-w64-mingw32)
# The posix-thread variant, so that std::thread and std::mutex exist.
set(CMAKE_C_COMPILER ${_orvanta_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_orvanta_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_orvanta_target}-windres)
set(CMAKE_AR ${_orvanta_target}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_orvanta_target}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_orvanta_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread are linked in, so an .exe needs only the system's own DLLs.
# The same sources give the same bytes wherever and whenever they are built: no link time in the
# header, the source and build folders written as "." in file names and debug information.
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# CTest (and test discovery) start Windows programs through Wine, in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
