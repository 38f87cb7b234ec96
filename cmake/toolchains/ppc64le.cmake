# ppc64le: Debian's g++-powerpc64le-linux-gnu, static, run under qemu-ppc64le-static.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(NUMEX_TRIPLET powerpc64le-linux-gnu)
set(NUMEX_QEMU qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
