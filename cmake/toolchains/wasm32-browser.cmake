# The browser: Debian's emscripten, each program an ES module (PROGRAM.js)
# and its WebAssembly (PROGRAM.wasm) that the page instantiates afresh for
# every run. ASYNCIFY lets the program's read wait for the page (a line
# typed at the terminal, or the next block of a whole input) without
# threads, so any static file server will do: no special HTTP headers.
# NUMEX_BROWSER selects the page's read and write hooks in
# common/platform.cpp, and adds the site (web/) to the build.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Debian's emscripten finds its JavaScript optimiser's acorn module only
# through NODE_PATH, which every link is given here, whoever runs the build.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(NUMEX_BROWSER ON CACHE BOOL "Build the programs for the browser and the site" FORCE)
# main runs through ccall(..., {async: true}), which returns its status even
# after the program was suspended; no file system, no eval (the page's
# Content-Security-Policy forbids it); memory grows as a large matrix needs,
# up to the 2 GiB of wasm32.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createProgram -sASYNCIFY=1 \
-sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS=_main,_malloc -sEXPORTED_RUNTIME_METHODS=ccall -sFILESYSTEM=0 \
-sDYNAMIC_EXECUTION=0 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB")
