# The committed Jet 3 fixtures are what their writer writes, byte for byte.
#   cmake -DWRITER=write_jet3 -DFIXTURES=dir -DOUT=dir [-DEMULATOR=runner] -P check_jet3_fixture.cmake
foreach(fixture "games-jet3.mdb;1252" "games-jet3-cp1250.mdb;1250")
  list(GET fixture 0 name)
  list(GET fixture 1 code_page)
  execute_process(COMMAND ${EMULATOR} ${WRITER} ${OUT}/${name} ${code_page} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${WRITER} failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${FIXTURES}/${name} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${FIXTURES}/${name} differs from what ${WRITER} writes")
  endif()
endforeach()
