# What the install and package tests share: an installed orvanta-scan finds its archive reader.
# Makes a zip of the sample in FOLDER (removed again) and fails unless PROGRAM -z answers for it;
# WHAT names the program in the failure.
function(check_scan_reads_a_zip program folder examples what)
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY "${examples}/sample.ai" DESTINATION "${folder}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf art.zip --format=zip sample.ai WORKING_DIRECTORY "${folder}")
  execute_process(COMMAND "${program}" -z art.zip WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "art.zip\tAdobe Illustrator(R) 24.0\t24.1.2\tsample.ai\n")
    message(FATAL_ERROR "${what} -z: status ${status}\noutput:\n${output}\nerrors:\n${errors}")
  endif()
  file(REMOVE_RECURSE "${folder}")
endfunction()
