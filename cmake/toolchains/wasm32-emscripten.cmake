# WebAssembly: Debian's emscripten, each program one .js file with its
# WebAssembly inside, run with node. NODERAWFS gives the program node's own
# file access for standard input and output (emscripten's default stdin
# reader fails on current node versions).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Debian's emscripten finds its JavaScript optimiser's acorn module only
# through NODE_PATH, which every link is given here, whoever runs the build.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
find_program(NUMEX_NODE NAMES node nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMEX_NODE})
# main's status becomes the process's and output is flushed at exit; memory
# grows as a large matrix needs, up to the 2 GiB of wasm32, so that an order
# too large for it is reported as out of memory, as elsewhere.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB")
