# i686: Debian's g++-i686-linux-gnu, static, run under qemu-i386-static.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(NUMEX_TRIPLET i686-linux-gnu)
set(NUMEX_QEMU qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
