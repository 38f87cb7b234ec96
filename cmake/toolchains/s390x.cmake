# s390x: Debian's g++-s390x-linux-gnu, static, run under qemu-s390x-static.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(NUMEX_TRIPLET s390x-linux-gnu)
set(NUMEX_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
