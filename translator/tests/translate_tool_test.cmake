# The build tool takes its file names as the command line gives them
# (UTF-8), Cyrillic folders included, and refuses to write over the text.
# -DTOOL=<translate_protocol> -DSOURCE=<protocol text> -DWORK=<work folder>
set(folder "${WORK}/Протоколы отделения")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY "${folder}/выход")
configure_file(${SOURCE} "${folder}/рдсв.txt" COPYONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KAVREL_DATA_ROOT=${WORK}/
                        ${TOOL} "${folder}/рдсв.txt" "${folder}/выход/lib.cpp"
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed ERROR_VARIABLE report)
if(failed)
  message(FATAL_ERROR "the tool failed on a Cyrillic path:\n${report}")
endif()
foreach(written "${folder}/выход/lib.cpp" "${folder}/выход/TranslateQ.h")
  if(NOT EXISTS "${written}")
    message(FATAL_ERROR "not written: ${written}")
  endif()
endforeach()
# A code file that is the protocol text itself (here by another spelling
# of its path) is refused, and the text stays as it was.
file(READ "${folder}/рдсв.txt" text_before HEX)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KAVREL_DATA_ROOT=${WORK}/
                        ${TOOL} "${folder}/рдсв.txt" "${folder}/выход/../рдсв.txt"
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed ERROR_VARIABLE report)
file(READ "${folder}/рдсв.txt" text_after HEX)
if(NOT failed OR NOT text_after STREQUAL text_before)
  message(FATAL_ERROR "the tool translated a protocol text over itself (result ${failed}):\n${report}")
endif()
if(NOT report MATCHES "это файл исходного текста" OR NOT report MATCHES "translation failed with code -2")
  message(FATAL_ERROR "no refusal reported:\n${report}")
endif()
file(REMOVE_RECURSE ${WORK})
