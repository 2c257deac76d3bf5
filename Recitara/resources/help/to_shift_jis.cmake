# cmake -DSOURCE=in.txt -DTARGET=out.txt -P to_shift_jis.cmake
# UTF-8 text with any line ends in, Shift_JIS (code page 932) with CR LF out. A character that
# code page 932 cannot hold fails the build instead of turning into a question mark.
file(READ "${SOURCE}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
set(crlf "${TARGET}.crlf")
file(WRITE "${crlf}" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t CP932 "${crlf}"
                OUTPUT_FILE "${TARGET}.tmp" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE "${crlf}")
if(NOT rc EQUAL 0)
  file(REMOVE "${TARGET}.tmp")
  message(FATAL_ERROR "${SOURCE}: not representable in Shift_JIS: ${err}")
endif()
file(RENAME "${TARGET}.tmp" "${TARGET}")
