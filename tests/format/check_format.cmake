# Fails when a C++ source or header of the project is not as clang-format would write it.
#   cmake -DCLANG_FORMAT=<path> -DSOURCE_DIR=<checkout> -P check_format.cmake
file(GLOB_RECURSE sources LIST_DIRECTORIES false
    ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Format with: clang-format -i <file> (the repository's .clang-format)")
endif()
