#!/usr/bin/env bash
# The Debian package made from a build tree, installed into an empty root
# and checked the way Debian and the desktops check packages.
#   check-package.sh BUILD_DIR
# Exit 77 (skipped) when a tool is missing or the tree is not built for /usr.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"

skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man ldd readelf; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$build/CMakeCache.txt" ||
  skip "the build is not configured with -DCMAKE_INSTALL_PREFIX=/usr"
gui=0
grep -qx 'KAVORNIX_GUI:BOOL=ON' "$build/CMakeCache.txt" && gui=1

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/kavornix_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "one package expected, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"

echo "== installed into an empty root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
force=(--force-depends)
[ "$(id -u)" -eq 0 ] || force+=(--force-not-root --force-script-chrootless)
dpkg --root="$root" --log=/dev/null "${force[@]}" --install "$deb"
dpkg --root="$root" --status kavornix | grep -qx 'Status: install ok installed' || fail "dpkg did not install it"

echo "== the programs run from where they are installed"
"$root/usr/bin/kavornix-cli" --version | grep -q '^kavornix-cli ' || fail "kavornix-cli --version"
"$root/usr/bin/kavornix-cli" help ls | grep -q -- '--recursive' || fail "kavornix-cli help ls"
if [ $gui -eq 1 ]; then
  "$root/usr/bin/kavornix" --version | grep -q '^kavornix ' || fail "kavornix --version"
fi

echo "== every library the programs link or load comes from a package they depend on"
depends=$(dpkg-deb --field "$deb" Depends)
# The package of a library file.
owner_of() {
  local owner
  owner=$(dpkg-query --search "$1" 2>/dev/null || dpkg-query --search "$(readlink -f "$1")")
  echo "${owner%%:*}"
}
depends_on() { [[ ", $depends," == *", $1 "* || ", $depends," == *", $1,"* ]]; }
for program in "$root"/usr/bin/*; do
  for soname in $(readelf --dynamic "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # ldd names the dynamic loader by its path.
    lib=$(ldd "$program" | awk -v name="$soname" '$1 == name && $3 ~ /^\// {print $3} $1 ~ ("/" name "$") {print $1}')
    [ -n "$lib" ] || fail "$(basename "$program") needs $soname, which is not found"
    owner=$(owner_of "$lib")
    depends_on "$owner" || fail "$(basename "$program") needs $soname of $owner, which is not in Depends: $depends"
  done
done
# zlib is loaded when a packed image is first read, so no program names it.
lib=$(ldconfig -p | awk '$1 == "libz.so.1" && /x86-64/ && !n++ {print $NF}')
[ -n "$lib" ] || fail "libz.so.1 is not found"
owner=$(owner_of "$lib")
depends_on "$owner" || fail "the programs load libz.so.1 of $owner, which is not in Depends: $depends"
if [ "$(id -u)" -eq 0 ]; then
  dpkg --dry-run --install "$deb" >/dev/null || fail "its dependencies are not met on this machine"
fi

echo "== files in their places"
expect=(
  usr/share/man/man1/kavornix-cli.1.gz
  usr/share/bash-completion/completions/kavornix-cli
  usr/share/zsh/vendor-completions/_kavornix-cli
  usr/share/kavornix/KAVORNDE.T16
  usr/share/kavornix/help/kavornus.html
  usr/share/doc/kavornix/copyright
  usr/share/doc/kavornix/changelog.Debian.gz
)
if [ $gui -eq 1 ]; then
  expect+=(
    usr/share/man/man1/kavornix.1.gz
    usr/share/applications/kavornix.desktop
    usr/share/icons/hicolor/scalable/apps/kavornix.svg
    usr/share/icons/hicolor/48x48/apps/kavornix.png
    usr/share/mime/packages/kavornix.xml
  )
fi
for file in "${expect[@]}"; do
  [ -f "$root/$file" ] || fail "missing /$file"
done

if [ $gui -eq 1 ]; then
  echo "== desktop entry, AppStream metadata, MIME types"
  desktop-file-validate "$root/usr/share/applications/kavornix.desktop"
  grep -qx 'Icon=kavornix' "$root/usr/share/applications/kavornix.desktop" || fail "no Icon=kavornix"
  metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
  appstreamcli validate --no-net "${metainfo[@]}"
  if command -v update-mime-database >/dev/null; then
    update-mime-database "$root/usr/share/mime" >/dev/null 2>&1
    grep -q ':application/x-kavornix-floppy-image:\*\.ima$' "$root/usr/share/mime/globs2" || fail "*.ima unknown"
    grep -q ':application/x-kavornix-list:\*\.kvl$' "$root/usr/share/mime/globs2" || fail "*.kvl unknown"
  fi
fi

echo "== manual pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "groff warns about $(basename "$page")"; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/page.txt"
  grep -q '^NAME' "$work/page.txt" && grep -q '^SYNOPSIS' "$work/page.txt" || fail "$(basename "$page") renders empty"
done

echo "== shell completion"
bash -n "$root/usr/share/bash-completion/completions/kavornix-cli"
if command -v zsh >/dev/null; then
  zsh -n "$root/usr/share/zsh/vendor-completions/_kavornix-cli"
fi

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package checked: $(basename "$deb")"
