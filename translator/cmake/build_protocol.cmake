# Builds libNuvor.so from a protocol text as the translator application does:
# translates the text into a code file and TranslateQ.h, copies the code file
# into a fresh copy of the Brevix folder as lib.cpp, runs r.sh there and
# takes the library when lib.out ends with SUCCESS. A failed translation or
# build stops the project's build with the translator's or compiler's report.
# -DTEMPLATE=<Brevix folder> -DWORK=<work folder> -DSOURCE=<protocol text, CP1251>
# -DTRANSLATOR=<translate_protocol> -DOUTPUT=<libNuvor.so>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out ${WORK}/root)
file(COPY ${TEMPLATE} DESTINATION ${WORK})
# An empty data root of its own: no drug file of the machine changes the build.
execute_process(COMMAND ${CMAKE_COMMAND} -E env KAVREL_DATA_ROOT=${WORK}/root/
                        ${TRANSLATOR} ${SOURCE} ${WORK}/out/lib.cpp
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed ERROR_VARIABLE diagnostics)
if(failed)
  message(FATAL_ERROR "${diagnostics}")
endif()
file(COPY_FILE ${WORK}/out/lib.cpp ${WORK}/Brevix/lib.cpp)
execute_process(COMMAND /bin/sh ./Brevix/r.sh WORKING_DIRECTORY ${WORK})
# The report, in code page 1251 as r.sh writes it, shown in the build's
# output as UTF-8 (names from the protocol included); its last line is the
# verdict.
execute_process(COMMAND iconv -f CP1251 -t UTF-8 ${WORK}/Brevix/lib.out
                OUTPUT_VARIABLE report RESULT_VARIABLE unconverted)
if(unconverted)
  file(READ ${WORK}/Brevix/lib.out report)
endif()
string(STRIP "${report}" stripped)
string(FIND "${stripped}" "\n" last_line_end REVERSE)
math(EXPR verdict_at "${last_line_end} + 1")
string(SUBSTRING "${stripped}" ${verdict_at} -1 verdict)
if(NOT verdict STREQUAL "SUCCESS")
  message(FATAL_ERROR "r.sh failed for ${SOURCE}:\n${report}")
endif()
file(COPY_FILE ${WORK}/Brevix/rez/libNuvor.so ${OUTPUT})
