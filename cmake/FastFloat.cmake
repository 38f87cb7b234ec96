# fast_float, the header-only library that converts the programs' numbers
# (the same algorithm as GCC's std::from_chars), from Debian's
# libfast-float-dev through its CMake config, for every build.
#
# numex_fast_float is what the reader links. A native build uses the
# package's own target. A cross build (another architecture, Windows, the
# browser) must not see the build machine's /usr/include, where the
# package's headers live, since everything else there is for the build
# machine: it gets a copy of just the fast_float/ headers, made here, in the
# build directory.
find_package(FastFloat CONFIG QUIET NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARGET FastFloat::fast_float)
  message(FATAL_ERROR "fast_float, which converts the programs' numbers, was not found: "
                      "install Debian's libfast-float-dev (apt-get install libfast-float-dev)")
endif()

add_library(numex_fast_float INTERFACE)
if(NOT CMAKE_CROSSCOMPILING)
  target_link_libraries(numex_fast_float INTERFACE FastFloat::fast_float)
else()
  get_target_property(_numex_ff_includes FastFloat::fast_float INTERFACE_INCLUDE_DIRECTORIES)
  set(_numex_ff_root "")
  foreach(dir IN LISTS _numex_ff_includes)
    if(EXISTS ${dir}/fast_float/fast_float.h)
      set(_numex_ff_root ${dir})
      break()
    endif()
  endforeach()
  if(NOT _numex_ff_root)
    message(FATAL_ERROR "libfast-float-dev's CMake config names ${_numex_ff_includes}, "
                        "which holds no fast_float/fast_float.h")
  endif()
  set(_numex_ff_copy ${PROJECT_BINARY_DIR}/fast_float-include)
  file(REMOVE_RECURSE ${_numex_ff_copy})
  file(COPY ${_numex_ff_root}/fast_float DESTINATION ${_numex_ff_copy})
  target_include_directories(numex_fast_float SYSTEM INTERFACE ${_numex_ff_copy})
endif()
