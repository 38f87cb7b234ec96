# WebAssembly: Debian's emscripten, each program a .js with its .wasm beside
# it, run with node. Node is given the program's own file system access to
# standard input and output, nothing else.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
find_program(NUMEX_NODE NAMES node nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMEX_NODE})
