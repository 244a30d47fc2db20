# vaskor.exe, stripped as it ships, within its budget (tests/e2e/CMakeLists.txt). The libraries' float formatting,
# the unwinder and the verbose terminate handler each cost a tenth of that or more; what brings
# one of them back shows here first.
#   cmake -DEXE=<vaskor.exe> -DBUDGET=<bytes> -P tests/e2e/exe_size.cmake
if(NOT EXE OR NOT BUDGET)
  message(FATAL_ERROR "exe_size: EXE and BUDGET are needed")
endif()
if(NOT EXISTS "${EXE}")
  message(FATAL_ERROR "exe_size: ${EXE} does not exist")
endif()
file(SIZE "${EXE}" size)
if(size GREATER BUDGET)
  math(EXPR over "${size} - ${BUDGET}")
  message(FATAL_ERROR "exe_size: ${EXE} is ${size} bytes, ${over} over its budget of ${BUDGET}")
endif()
message(STATUS "exe_size: ${size} bytes of ${BUDGET}")
