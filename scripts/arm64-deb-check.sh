#!/usr/bin/env bash
# Builds the arm64 Debian package of a cross build made against an arm64
# sysroot (scripts/arm64-sysroot.sh) into BUILD/package/ and checks it without
# installing it: its name and fields, its files, that its Depends are exactly
# the packages of the sysroot that hold the libraries its programs link, that
# the programs are AArch64 executables hardened as the amd64 ones are (bound
# at start, read-only relocations, position-independent, stack protector and
# checked calls) with no RUNPATH or RPATH, and that the packaged programs run
# under the build's QEMU:
# tovanel-render prints its version and the reference log, tovanel without a
# display says so and exits with status 1, and on the offscreen platform it
# keeps running until it is ended.
#
# Usage: arm64-deb-check.sh path/to/build-dir desktop-id
set -euo pipefail

build=${1:?usage: arm64-deb-check.sh path/to/build-dir desktop-id}
id=${2:?usage: arm64-deb-check.sh path/to/build-dir desktop-id}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)

fail() {
    echo "arm64-deb-check: FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
cache=$build/CMakeCache.txt
[[ -f "$build/CPackConfig.cmake" && -f "$cache" ]] || fail "$build is not a configured build"
sysroot=$(sed -n 's/^TOVANEL_ARM64_SYSROOT:[A-Z]*=//p' "$cache")
[[ -n "$sysroot" && -f "$sysroot/files.txt" ]] || fail "$build was not configured with an arm64 sysroot"
IFS=';' read -r -a emulator <<<"$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$cache")"
[[ ${#emulator[@]} -gt 0 ]] || fail "$build has no emulator for its programs"

work=$(mktemp -d)
program_pid=
cleanup() {
    if [[ -n "$program_pid" ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

start=$SECONDS
rm -rf "$build/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/package/*.deb)
[[ -f "${debs[0]}" && ${#debs[@]} -eq 1 ]] || fail "cpack did not make exactly one .deb"
deb=${debs[0]}
echo "ok: built $deb in $((SECONDS - start)) s"

version=$(dpkg-deb -f "$deb" Version)
architecture=$(dpkg-deb -f "$deb" Architecture)
[[ "$(dpkg-deb -f "$deb" Package)" == tovanel ]] || fail "the package is not named tovanel"
[[ "$architecture" == arm64 ]] || fail "the package's architecture is $architecture"
[[ "$(basename "$deb")" == "tovanel_${version}_arm64.deb" ]] || fail "the file is named $(basename "$deb")"
echo "ok: package tovanel $version for $architecture"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/tovanel ./usr/share/man/man1/tovanel.1.gz ./usr/share/applications/$id.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/bin/tovanel-render ./usr/share/man/man1/tovanel-render.1.gz \
            ./usr/share/doc/tovanel/home.html ./usr/share/doc/tovanel/description.html; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "ok: the package holds the program, the entry, the icon, the description, tovanel-render, their manuals and the two pages"

root=$work/root
dpkg-deb -x "$deb" "$root"
programs=("$root/usr/bin/tovanel" "$root/usr/bin/tovanel-render")

# The package names of the Depends field, without versions or alternatives.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; s/:.*//' | sed '/^$/d' | sort -u)
[[ -n "$depends" ]] || fail "the package has no dependencies"
linked=
for soname in $(readelf -dW "${programs[@]}" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | sort -u); do
    owners=$(awk -v name="$soname" '$2 ~ "^(/usr)?/lib/" { n = split($2, part, "/"); if (part[n] == name) print $1 }' \
             "$sysroot/files.txt" | sort -u)
    [[ -n "$owners" ]] || fail "no package of the sysroot holds $soname"
    owner=$(comm -12 <(echo "$owners") <(echo "$depends") | head -n1)
    [[ -n "$owner" ]] || fail "$soname comes from $(echo $owners), which Depends does not name"
    linked+="$owner"$'\n'
done
extra=$(comm -23 <(echo "$depends") <(echo "$linked" | sed '/^$/d' | sort -u))
[[ -z "$extra" ]] || fail "Depends names packages of no linked library: $(echo $extra)"
echo "ok: Depends: $(dpkg-deb -f "$deb" Depends)"

for program in "${programs[@]}"; do
    name=$(basename "$program")
    header=$(readelf -hW "$program")
    grep -q 'Machine: *AArch64' <<<"$header" || fail "$name is not an AArch64 program"
    grep -q 'Type: *DYN' <<<"$header" || fail "$name is not position-independent"
    dynamic=$(readelf -dW "$program")
    grep -q '(FLAGS) *BIND_NOW' <<<"$dynamic" || fail "$name's relocations are not bound at start"
    grep -q '(FLAGS_1) *Flags: NOW PIE' <<<"$dynamic" || fail "$name is not marked PIE"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations"
    ! grep -Eq '\((RUNPATH|RPATH)\)' <<<"$dynamic" || fail "$name has a search path: $(grep -E 'R(UN)?PATH' <<<"$dynamic")"
    symbols=$(readelf --dyn-syms -W "$program" | awk '{print $8}')
    grep -q '^__stack_chk_fail@' <<<"$symbols" || fail "$name has no stack protector"
    checked=$(grep '^__.*_chk@' <<<"$symbols" | grep -v '^__stack_chk' || true)
    [[ -n "$checked" ]] || fail "$name has no checked libc calls (_FORTIFY_SOURCE)"
done
echo "ok: both programs are hardened AArch64 position-independent executables without RUNPATH or RPATH"

printed=$(env -u DISPLAY -u WAYLAND_DISPLAY "${emulator[@]}" "$root/usr/bin/tovanel-render" --version) ||
    fail "tovanel-render --version failed"
[[ "$printed" == "tovanel-render $version" ]] || fail "tovanel-render --version printed \"$printed\""
env -u DISPLAY -u WAYLAND_DISPLAY "${emulator[@]}" "$root/usr/bin/tovanel-render" \
    --focal 100 --rays 100,154,29,0,408,200,202,204 >"$work/log.txt" || fail "tovanel-render failed"
cmp -s "$work/log.txt" "$source_dir/tests/data/log_reflected1_tangent1.txt" ||
    fail "the packaged tovanel-render's log differs from tests/data/log_reflected1_tangent1.txt"
echo "ok: the packaged tovanel-render prints \"$printed\" and the reference log"

# The packaged tovanel under the emulator, for the no-display test.
quoted=$(printf ' %q' "${emulator[@]}" "$root/usr/bin/tovanel")
printf '#!/bin/bash\nexec%s "$@"\n' "$quoted" >"$work/tovanel"
chmod +x "$work/tovanel"
"$source_dir/scripts/no-display-test.sh" "$work/tovanel" >"$work/no-display.log" 2>&1 ||
    { cat "$work/no-display.log" >&2; fail "the packaged tovanel does not end as it should without a display"; }
echo "ok: the packaged tovanel without a display says so and exits with status 1"

# On the offscreen platform the window opens and the program waits for the
# user; it must still be running after a few seconds, and then ends on the
# signal it is sent.
"$work/tovanel" -platform offscreen >"$work/offscreen.log" 2>&1 &
program_pid=$!
sleep 5
kill -0 "$program_pid" 2>/dev/null || { cat "$work/offscreen.log" >&2; fail "the packaged tovanel ended on its own"; }
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status -eq 143 ]] || { cat "$work/offscreen.log" >&2; fail "the packaged tovanel ended with status $status"; }
echo "ok: the packaged tovanel runs on the offscreen platform until it is ended"

echo "arm64-deb-check: PASS ($deb)"
