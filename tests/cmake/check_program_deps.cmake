# Fails when a program links libmdb, GLib (GIO among it), D-Bus or an iconv
# library, or when our own code calls iconv: the programs read Jet files
# themselves, and desktop notices come from a module loaded only to send one.
#   cmake -DPROGRAMS="a;b" -DARCHIVES="x.a;y.a" -P check_program_deps.cmake
foreach(program ${PROGRAMS})
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${program}")
  endif()
  if(dynamic MATCHES "\\[(libmdb[^]]*|libglib[^]]*|libgio[^]]*|libdbus[^]]*|libiconv[^]]*)\\]")
    message(FATAL_ERROR "${program} needs ${CMAKE_MATCH_1}")
  endif()
  execute_process(COMMAND nm ${program} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${program}")
  endif()
  if(symbols MATCHES "[ \n](mdb_[a-z_]+|g_(malloc|free|ptr_array_[a-z_]+|hash_table_[a-z_]+))[\n@]")
    message(FATAL_ERROR "${program} holds ${CMAKE_MATCH_1}")
  endif()
endforeach()
# The C++ runtime itself may call the C library's iconv; our code never does.
foreach(archive ${ARCHIVES})
  execute_process(COMMAND nm ${archive} OUTPUT_VARIABLE symbols ERROR_QUIET)
  if(symbols MATCHES "U (iconv[a-z_]*|mdb_[a-z_]+)\n")
    message(FATAL_ERROR "${archive} calls ${CMAKE_MATCH_1}")
  endif()
endforeach()
message(STATUS "no libmdb, GLib, D-Bus or iconv in ${PROGRAMS}")
