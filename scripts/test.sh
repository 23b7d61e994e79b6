#!/usr/bin/env bash
# Builds the test configuration (clang, AddressSanitizer and UndefinedBehaviorSanitizer, the
# fuzzers) in build-test/ and runs every test. Extra arguments go to ctest. Then builds plainly in
# build-test-plain/ what needs the unsanitized program and runs it: the memcheck test, since
# valgrind cannot run sanitized code, the test of the Debian package as it is shipped, and the soak,
# since a sanitized program's resident memory says nothing about growth.
set -euo pipefail
cd "$(dirname "$0")/.."
# New build trees use Ninja, as the README's build does; a tree made earlier keeps its generator.
export CMAKE_GENERATOR=Ninja
# Linked by lld, which links a sanitized test in a quarter of the time ld takes.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DPROJECT1_SANITIZE=ON -DPROJECT1_FUZZ=ON -DPROJECT1_BENCH=ON \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
cmake --build build-test -j "$(nproc)"
# Two more tests than cores: the display suites spend most of their time waiting for the program.
ctest --test-dir build-test --output-on-failure -j "$(($(nproc) + 2))" "$@"
cmake -S . -B build-test-plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DPROJECT1_BENCH=OFF
cmake --build build-test-plain -j "$(nproc)" --target memcheck_lifetime tst_e2e_install tst_e2e_soak
ctest --test-dir build-test-plain --output-on-failure -j "$(nproc)" -L 'memcheck|install|soak'
