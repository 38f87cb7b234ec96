# aarch64: Debian's g++-aarch64-linux-gnu, static, run under qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(NUMEX_TRIPLET aarch64-linux-gnu)
set(NUMEX_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
