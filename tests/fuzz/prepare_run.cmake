# cmake -DCORPUS=<dir> -DSEED_DIR=<dir> [-DSEED_FILE=<file>[,<file>...]] -DARTIFACTS=<dir>
#     -P prepare_run.cmake
# Makes CORPUS a fresh copy of the seeds, so that every fuzzing run starts from the seeds alone,
# and creates the directory that libFuzzer writes crashing inputs to.
file(REMOVE_RECURSE "${CORPUS}")
file(COPY "${SEED_DIR}/" DESTINATION "${CORPUS}")
string(REPLACE "," ";" seed_files "${SEED_FILE}")
foreach(seed_file IN LISTS seed_files)
    file(COPY "${seed_file}" DESTINATION "${CORPUS}")
endforeach()
file(MAKE_DIRECTORY "${ARTIFACTS}")
