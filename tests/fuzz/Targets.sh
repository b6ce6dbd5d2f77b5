# The fuzz targets (Targets.cmake reads this line for the build).
FUZZ_TARGETS=(image image-rewrite image-edit image-file list-file settings language)

# The seed and regression directories of a target: fuzz_inputs BUILD SOURCE TARGET
fuzz_inputs() {
  local build=$1 src=$2 target=$3
  case $target in
    image | image-rewrite | image-edit) echo "$build/tests/fuzz/seeds/images" ;;
    *) echo "$build/tests/fuzz/seeds/$target" ;;
  esac
  [ -d "$src/tests/fuzz/regressions/$target" ] && echo "$src/tests/fuzz/regressions/$target"
  return 0
}

# The longest input: an image's system area and some clusters, or a text file.
fuzz_max_len() {
  case $1 in
    image | image-rewrite | image-edit | image-file) echo 131072 ;;
    *) echo 65536 ;;
  esac
}

# The dictionary of a target's input format: fuzz_dict SOURCE TARGET
fuzz_dict() {
  case $2 in
    image | image-rewrite | image-edit) echo "$1/tests/fuzz/dict/image.dict" ;;
    *) echo "$1/tests/fuzz/dict/$2.dict" ;;
  esac
}
