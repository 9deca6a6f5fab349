# Builds libNuvor.so from a protocol in the generated form through a copy of
# the Brevix folder and its r.sh, as the translator does.
# -DTEMPLATE=<Brevix folder> -DWORK=<work folder> -DSOURCE=<lib.cpp, UTF-8>
# -DHEADER_TOOL=<nuvor_write_header> -DBLOCKS=<export|name|...> -DOUTPUT=<libNuvor.so>
string(REPLACE "|" ";" BLOCKS "${BLOCKS}")
file(REMOVE_RECURSE ${WORK}/Brevix)
file(MAKE_DIRECTORY ${WORK})
file(COPY ${TEMPLATE} DESTINATION ${WORK})
execute_process(COMMAND iconv -f UTF-8 -t CP1251 ${SOURCE}
                OUTPUT_FILE ${WORK}/Brevix/lib.cpp RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot convert ${SOURCE} to code page 1251")
endif()
execute_process(COMMAND ${HEADER_TOOL} ${WORK}/Brevix/TranslateQ.h ${BLOCKS} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write TranslateQ.h")
endif()
execute_process(COMMAND /bin/sh ./Brevix/r.sh WORKING_DIRECTORY ${WORK})
file(STRINGS ${WORK}/Brevix/lib.out report)
list(GET report -1 verdict)
if(NOT verdict STREQUAL "SUCCESS")
  list(JOIN report "\n" text)
  message(FATAL_ERROR "r.sh failed:\n${text}")
endif()
file(COPY_FILE ${WORK}/Brevix/rez/libNuvor.so ${OUTPUT})
