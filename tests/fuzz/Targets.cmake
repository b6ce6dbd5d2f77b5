# KAVORNIX_FUZZ_TARGETS: the fuzz targets as Targets.sh lists them for the
# scripts; tests/fuzz/<name>.cpp builds fuzz-<name>.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/Targets.sh" _fuzz_line REGEX "^FUZZ_TARGETS=")
string(REGEX REPLACE "^FUZZ_TARGETS=\\(([^)]*)\\).*" "\\1" _fuzz_names "${_fuzz_line}")
separate_arguments(KAVORNIX_FUZZ_TARGETS UNIX_COMMAND "${_fuzz_names}")
