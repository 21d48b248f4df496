# Fails when a Windows program imports a DLL that Windows itself does not
# have: the programs are copied next to the collection on their own.
#   cmake -DPROGRAMS="a.exe;b.exe" -P check_windows_imports.cmake
set(SYSTEM_DLLS kernel32 msvcrt user32 advapi32 bcrypt shell32 ole32 comctl32 gdi32)
foreach(program ${PROGRAMS})
  execute_process(COMMAND x86_64-w64-mingw32-objdump -p ${program} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  foreach(line ${imports})
    string(REGEX REPLACE "DLL Name: ([^.]+)\\.[dD][lL][lL].*" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST SYSTEM_DLLS)
      message(FATAL_ERROR "${program} imports ${line}, which Windows does not have")
    endif()
  endforeach()
  message(STATUS "${program}: ${imports}")
endforeach()
