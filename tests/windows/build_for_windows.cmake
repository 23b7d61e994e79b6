# Configures and builds SOURCE_DIR in BINARY_DIR with the toolchain file TOOLCHAIN; fails with the
# build's own output when either step does.
foreach(step configure build)
    if(step STREQUAL configure)
        set(command ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
            -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release)
    else()
        set(command ${CMAKE_COMMAND} --build ${BINARY_DIR})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The Windows ${step} failed:\n${output}")
    endif()
endforeach()
