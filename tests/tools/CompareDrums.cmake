# Runs drumgen into OUTPUT and fails unless the result equals EXPECTED.
execute_process(COMMAND ${DRUMGEN} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "drumgen failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "drumgen output differs from ${EXPECTED}; regenerate it with: drumgen ${EXPECTED}")
endif()
