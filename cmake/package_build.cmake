# Run by cpack before it installs the project into a package: builds the program, the one target
# that the packages hold, with a job per processor (or CMAKE_BUILD_PARALLEL_LEVEL's number).
# CMakeLists.txt keeps cpack's own step from building every target, one file at a time.
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
else()
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
set(config)
if(CPACK_BUILD_CONFIG)
  set(config --config ${CPACK_BUILD_CONFIG})
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${CPACK_CAPITAL_QUIZ_BUILD_DIR}" --target capital-quiz
                        --parallel ${jobs} ${config} COMMAND_ERROR_IS_FATAL ANY)
