# The build tool takes its file names as the command line gives them
# (UTF-8), Cyrillic folders included.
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
file(REMOVE_RECURSE ${WORK})
