# The committed Jet 3 fixture is what its writer writes, byte for byte.
#   cmake -DWRITER=write_jet3 -DFIXTURE=games-jet3.mdb -DOUT=dir [-DEMULATOR=runner] -P check_jet3_fixture.cmake
execute_process(COMMAND ${EMULATOR} ${WRITER} ${OUT}/games-jet3.mdb RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${WRITER} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/games-jet3.mdb ${FIXTURE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FIXTURE} differs from what ${WRITER} writes")
endif()
