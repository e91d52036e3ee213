#!/usr/bin/env bash
# Makes an arm64 sysroot from Debian's own packages: Qt 6 with its
# development files, libpng, GoogleTest, the C and C++ libraries and the
# fonts the window asks for (Arial's metric twin, Liberation Sans). The
# packages are unpacked with mmdebstrap's extract variant, from the mirror
# this machine's apt uses, without running any of their scripts and without
# touching this machine's package database.
#
# Besides the packages' files the tree holds:
#   packages.txt       name, version and architecture of each package;
#   files.txt          each package's files, "package /path" a line;
#   DEBIAN/symbols     the packages' symbols and shlibs files, where
#   DEBIAN/shlibs      dpkg-shlibdeps finds them for the tree's libraries;
#   tovanel-fonts.conf fontconfig's configuration for programs run under
#                      QEMU: the tree's fonts, a cache inside the tree.
#
# Usage: arm64-sysroot.sh DIR   (as root, or where mmdebstrap can unshare)
# The sources come from ARM64_SOURCES, else from this machine's Debian
# sources file.
set -euo pipefail
root=${1:?usage: arm64-sysroot.sh DIR}
suite=bookworm
packages=(qt6-base-dev qt6-svg-dev libpng-dev libgtest-dev libc6-dev libc-bin libstdc++-12-dev
          fonts-liberation fontconfig-config)

fail() {
    echo "arm64-sysroot: FAIL: $*" >&2
    exit 1
}

sources=${ARM64_SOURCES:-}
if [[ -z "$sources" ]]; then
    for candidate in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
        if [[ -s "$candidate" ]]; then
            sources=$candidate
            break
        fi
    done
fi
[[ -n "$sources" && -s "$sources" ]] || fail "no Debian sources file (set ARM64_SOURCES)"

mkdir -p "$(dirname "$root")"
root=$(cd "$(dirname "$root")" && pwd)/$(basename "$root")
stamp="$root/.complete"
# The tree is kept while this script, its packages and the sources stay the same.
want=$(sha256sum <"${BASH_SOURCE[0]}"; printf '%s\n' "$suite" "${packages[@]}"; cat "$sources")
if [[ -f "$stamp" ]] && [[ "$(cat "$stamp")" == "$want" ]]; then
    echo "arm64-sysroot: $root is up to date"
    exit 0
fi

start=$SECONDS
rm -rf "$root"
log="$root.log"
include=$(IFS=,; echo "${packages[*]}")
if ! mmdebstrap --variant=extract --arch=arm64 --skip=cleanup/apt/cache --include="$include" \
        "$suite" "$root" "$sources" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    rm -rf "$root"
    fail "mmdebstrap could not fetch the arm64 packages from the sources in $sources (is the Debian mirror reachable?); log: $log"
fi

# The symbols and shlibs files and the lists of packages and files, from the
# archives before they are removed.
archives="$root/var/cache/apt/archives"
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
mkdir -p "$root/DEBIAN"
: >"$root/DEBIAN/symbols"
: >"$root/DEBIAN/shlibs"
: >"$root/packages.txt"
: >"$root/files.txt"
for deb in "$archives"/*.deb; do
    dpkg-deb -W --showformat='${Package} ${Version} ${Architecture}\n' "$deb" >>"$root/packages.txt"
    package=$(dpkg-deb -f "$deb" Package)
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n "s|^\./\(..*[^/]\)\$|$package /\1|p" >>"$root/files.txt"
    rm -rf "${control:?}"/*
    dpkg-deb --control "$deb" "$control"
    for kind in symbols shlibs; do
        if [[ -f "$control/$kind" ]]; then
            cat "$control/$kind" >>"$root/DEBIAN/$kind"
        fi
    done
done
sort -o "$root/packages.txt" "$root/packages.txt"
rm -f "$archives"/*.deb
# Programs under QEMU see a path in the tree where it exists there, but make
# new files outside it: they use this machine's devices and temporary folder.
rm -rf "$root/dev" "$root/tmp"

# Absolute links point into the tree: made relative, so that the compiler,
# the linker and QEMU, which see the tree from outside, follow them there.
while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    folder=$(dirname "${link#"$root"/}")
    up=$(sed 's|[^/][^/]*|..|g' <<<"$folder")
    [[ "$folder" == "." ]] && up=.
    ln -sfn "$up$target" "$link"
done < <(find "$root" -type l -lname '/*' -print0)

cat >"$root/tovanel-fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$root/var/cache/tovanel-fontconfig</cachedir>
</fontconfig>
EOF

echo "$want" >"$stamp"
echo "arm64-sysroot: $(wc -l <"$root/packages.txt") packages in $root, $((SECONDS - start)) s"
