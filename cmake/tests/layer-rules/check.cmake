# cmake -DMK_SOURCE_DIR=... -DWORK=dir -DCASE=name -DEXPECT=regex -P check.cmake
# Configures the fixture with CASE; EXPECT empty: the configuration must pass; otherwise it
# must fail with a message that matches EXPECT.
file(REMOVE_RECURSE ${WORK})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/CMakeLists.txt DESTINATION ${WORK}/source)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build -DCASE=${CASE}
                        -DMK_SOURCE_DIR=${MK_SOURCE_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: the configuration failed:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "case ${CASE}: the broken rule was not caught:\n${output}")
elseif(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "case ${CASE}: failed, but not with \"${EXPECT}\":\n${output}")
endif()
