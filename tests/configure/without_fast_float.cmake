# Configures the project as if libfast-float-dev were not installed: the
# configuration must fail, and its message must name the package to install.
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_DISABLE_FIND_PACKAGE_FastFloat=ON
                        -DNUMEX_TESTS=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${BINARY})
string(REGEX REPLACE "[ \n]+" " " said "${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the project configured without fast_float")
endif()
if(NOT said MATCHES "install Debian's libfast-float-dev")
  message(FATAL_ERROR "the configuration failed without naming libfast-float-dev:\n${err}")
endif()
message(STATUS "without fast_float the configuration stops: ${said}")
