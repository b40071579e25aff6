# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
# one static kopa.exe that needs nothing but Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KOPA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOPA_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KOPA_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${KOPA_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KOPA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The C and C++ run-time libraries linked in, so that the program needs no
# libstdc++ or libgcc DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Only the system libraries a target names: none of CMake's default list
# (shell32, ole32, advapi32 and the others).
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
# GCC 12 warns of overlapping copies inside std::string's own concatenation
# at -O3 (a false alarm of its, gone in GCC 13), which warnings-as-errors
# would make a failed build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
