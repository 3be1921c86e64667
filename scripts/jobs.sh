# shellcheck shell=bash
# How many jobs the builds and the test runs take at once, for every script of the project: its
# machines have 2 cores, shared by several developers' builds. KELVANE_JOBS sets another number;
# cmake --build and ctest read theirs from the environment.
KELVANE_JOBS=${KELVANE_JOBS:-2}
export CMAKE_BUILD_PARALLEL_LEVEL=$KELVANE_JOBS
export CTEST_PARALLEL_LEVEL=$KELVANE_JOBS
