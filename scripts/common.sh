# Shared by scripts/run and scripts/test: installs missing Debian packages and
# builds the project into build/.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Packages needed to build (librsvg2-bin renders the icon's sizes; lld lays out
# the command-line tool's code).
BUILD_PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev qt6-base-dev qt6-multimedia-dev qt6-translations-l10n
                fonts-dejavu-core librsvg2-bin zlib1g-dev nlohmann-json3-dev lld)
# Packages the tests use as peers and emulator, to drive the window, to play
# sounds into a null audio sink, and to make and check the Debian package,
# its desktop files, manual pages and completion; the fuzz targets' compiler,
# libFuzzer and symbolizer.
TEST_PACKAGES=(dosfstools mtools nasm qemu-system-x86 locales xvfb xauth openbox xdotool busybox-static cpio
               libdsk-utils gzip zip pulseaudio gstreamer1.0-plugins-base gstreamer1.0-plugins-good
               dpkg-dev file lintian desktop-file-utils appstream man-db bash-completion zsh
               clang libclang-rt-14-dev llvm)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
    { "${sudo[@]}" apt-get update && "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
}

build() {
  local launcher=()
  # A compiler cache, where the machine has one, makes rebuilds cheap.
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Built for /usr, as the Debian package installs it.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" "$@"
  cmake --build build -j "$(nproc)"
}
