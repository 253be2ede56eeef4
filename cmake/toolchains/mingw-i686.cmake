# Windows, 32-bit.
set(MINGW_ARCH i686)
# SSE2 arithmetic rather than the compiler's default x87: every step is then
# rounded to a double, as on the 64-bit build and on Linux, so
# every build computes and prints the same numbers. x87 keeps intermediates
# in 80 bits, and a value computed twice (once kept in a register, once
# stored and read back) can differ in its last place. Every 32-bit Windows
# since 8 requires SSE2. As the *_INIT flags they reach every target of the
# tree, GoogleTest's and the board DLL's included. With SSE the compiler
# also realigns the stack where a function keeps 16-byte vectors on it
# (-mstackrealign is on by default then): 32-bit Windows code promises its
# callees only 4-byte alignment, the system calling a window procedure too.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
