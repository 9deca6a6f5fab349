# The build step of the shipped protocol, run on a text that translates but
# does not compile: the compiler's report must reach the build's output
# whole, with the name from the protocol that it complains about.
# -DBUILD_STEP=<build_protocol.cmake> -DTEMPLATE=<Brevix folder> -DWORK=<work folder>
# -DSOURCE=<protocol text> -DTRANSLATOR=<translate_protocol>
execute_process(COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${TEMPLATE} -DWORK=${WORK} -DSOURCE=${SOURCE}
                        -DTRANSLATOR=${TRANSLATOR} -DOUTPUT=${WORK}-libNuvor.so -P ${BUILD_STEP}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE report)
if(NOT failed)
  message(FATAL_ERROR "the build step took a text that cannot compile")
endif()
foreach(expected "r.sh failed for" "неизвестная_функция" "ERROR!!!")
  string(FIND "${report}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the report lacks \"${expected}\":\n${report}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
