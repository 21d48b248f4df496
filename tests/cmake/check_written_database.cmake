# The benchmarks' writer of big databases writes files both readers read
# alike: 30,000 games from big.mdb, compared value by value.
#   cmake -DWRITER=write_big_jet4 -DUNIT_TESTS=unit_tests -DTEMPLATE=big.mdb -DOUT=dir -P check_written_database.cmake
set(database ${OUT}/written-big.mdb)
execute_process(COMMAND ${WRITER} ${TEMPLATE} ${database} 30000 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${WRITER} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env JET_WRITTEN_DATABASE=${database}
    ${UNIT_TESTS} --gtest_filter=JetDifferentialTest.BothReadersReadAWrittenBigDatabaseAlike
  RESULT_VARIABLE rc)
file(REMOVE ${database})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the two readers read ${database} differently")
endif()
