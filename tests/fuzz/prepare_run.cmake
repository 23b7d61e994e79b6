# cmake -DCORPUS=<dir> -DSEED_DIR=<dir> [-DSEED_FILE=<file>] -DARTIFACTS=<dir> -P prepare_run.cmake
# Makes CORPUS a fresh copy of the seeds, so that every fuzzing run starts from the seeds alone,
# and creates the directory that libFuzzer writes crashing inputs to.
file(REMOVE_RECURSE "${CORPUS}")
file(COPY "${SEED_DIR}/" DESTINATION "${CORPUS}")
if(SEED_FILE)
    file(COPY "${SEED_FILE}" DESTINATION "${CORPUS}")
endif()
file(MAKE_DIRECTORY "${ARTIFACTS}")
