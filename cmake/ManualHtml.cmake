# Renders one manual page to HTML with groff's html device, for the Windows
# zip and the browser site, which have no man(1). The date groff stamps into
# its output is left out, so that the same page gives the same bytes.
#
#   cmake -DGROFF=path/to/groff -DPAGE=build/man/eigpair.1 -DOUTPUT=eigpair.html -P ManualHtml.cmake

execute_process(COMMAND "${GROFF}" -Thtml -man -ww "${PAGE}"
                OUTPUT_VARIABLE html ERROR_VARIABLE problems RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} to HTML:\n${problems}")
endif()
string(REGEX REPLACE "<!-- CreationDate: [^\n]*-->\n" "" html "${html}")
file(WRITE "${OUTPUT}" "${html}")
