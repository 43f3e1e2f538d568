# Builds the small consumer in consumer/ against the library, installed into a fresh prefix
# (MODE=find_package) or added as a subfolder (MODE=add_subdirectory), and runs it on a sample.
# Variables: MODE, BUILD_DIR (this build, for the install), SOURCE_DIR (the project's root),
# WORK (a scratch folder), GENERATOR, CXX, CXX_FLAGS and LINK_FLAGS (this build's, so that a
# sanitized library links), EXAMPLES.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${output}")
  endif()
endfunction()

set(configure "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/consumer" -B "${WORK}/build"
  -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
if(MODE STREQUAL "find_package")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix")
  run(${configure} "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
elseif(MODE STREQUAL "add_subdirectory")
  run(${configure} "-DORVANTA_SOURCE_DIR=${SOURCE_DIR}")
else()
  message(FATAL_ERROR "MODE is find_package or add_subdirectory, not '${MODE}'")
endif()
run("${CMAKE_COMMAND}" --build "${WORK}/build")

execute_process(COMMAND "${WORK}/build/consumer" "${EXAMPLES}/sample.ai"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output STREQUAL "Adobe Illustrator(R) 24.0|24.1.2\n")
  message(FATAL_ERROR "consumer: status ${status}\noutput:\n${output}\nerrors:\n${errors}")
endif()
message(STATUS "${MODE}: the consumer built and read ${EXAMPLES}/sample.ai")
