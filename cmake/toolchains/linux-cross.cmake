# Shared part of the Linux cross toolchains: Debian's g++-<triplet> cross
# compilers, static linking (so that qemu-user needs no target libraries), and
# qemu-<arch>-static to run what is built. Each toolchain file sets
# NUMEX_TRIPLET, NUMEX_QEMU and CMAKE_SYSTEM_PROCESSOR, then includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${NUMEX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMEX_TRIPLET}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMEX_QEMU})
set(CMAKE_FIND_ROOT_PATH /usr/${NUMEX_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
