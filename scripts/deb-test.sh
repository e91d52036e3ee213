#!/usr/bin/env bash
# Builds the Debian package from a build directory, checks it with lintian
# (no error, warning or pedantic tag), checks that its dependencies are those
# of the libraries the program links and that its programs have no RUNPATH or
# RPATH, installs it into this system with apt-get, starts the installed
# program in a real X server (Xvfb) and checks that its window appears with
# the entry's window class and an icon, and that the installed tovanel-render
# runs without a display. The package is removed again at the end, also when
# a check fails.
#
# Usage: deb-test.sh path/to/build-dir desktop-id
# Needs root, or sudo without a password; exits with 77 (skipped) otherwise.
set -euo pipefail

build=${1:?usage: deb-test.sh path/to/build-dir desktop-id}
id=${2:?usage: deb-test.sh path/to/build-dir desktop-id}
package=tovanel

fail() {
    echo "deb-test: FAIL: $*" >&2
    exit 1
}

if [[ "$(id -u)" -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    echo "deb-test: SKIP: installing a package needs root or sudo without a password"
    exit 77
fi

for tool in cpack dpkg-deb dpkg-shlibdeps apt-get objdump lintian Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -f "$build/CPackConfig.cmake" ]] || fail "$build has no CPackConfig.cmake"

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    fail "$package is installed already; the test would replace it (apt-get remove $package first)"
fi

work=$(mktemp -d)
# apt reads the package as its own unprivileged user.
chmod 755 "$work"
installed=0
xvfb_pid=
program_pid=

# Ends a process the test started, if it is still running.
stop() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# start_xvfb WIDTHxHEIGHT: an X server on a free display, with no window
# manager. Xvfb chooses the display itself and writes its number once it
# accepts clients. Sets xvfb_pid and exports DISPLAY.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited"
        sleep 0.1
    done
    [[ -s "$work/display" ]] || fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}

# print_logs LINES: the last LINES lines of each of the test's logs on
# standard error.
print_logs() {
    local log
    for log in "$work"/*.log; do
        [[ -s "$log" ]] || continue
        echo "--- $(basename "$log")" >&2
        tail -n "$1" "$log" >&2
    done
}

cleanup() {
    local status=$?
    stop "$program_pid"
    stop "$xvfb_pid"
    if ((installed)); then
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y "$package" >"$work/remove.log" 2>&1 ||
            { echo "deb-test: could not remove $package" >&2; cat "$work/remove.log" >&2; status=1; }
    fi
    if ((status != 0)); then
        print_logs 40
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

start=$SECONDS
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || fail "cpack failed"
debs=("$work"/package/*.deb)
[[ -f "${debs[0]}" && ${#debs[@]} -eq 1 ]] || fail "cpack did not make exactly one .deb"
deb=${debs[0]}
echo "ok: built $(basename "$deb") in $((SECONDS - start)) s"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/tovanel ./usr/share/man/man1/tovanel.1.gz ./usr/share/applications/$id.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/bin/tovanel-render ./usr/share/man/man1/tovanel-render.1.gz \
            ./usr/share/doc/tovanel/copyright ./usr/share/doc/tovanel/changelog.gz \
            ./usr/share/doc/tovanel/home.html ./usr/share/doc/tovanel/description.html; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "ok: the package holds the program, the entry, the icon, the description, tovanel-render, their manuals and the two pages"

# Any error, warning or pedantic tag fails the test.
lintian --pedantic --fail-on error,warning,pedantic "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(echo; grep -E '^[EWP]: ' "$work/lintian.log" || cat "$work/lintian.log")"
echo "ok: lintian --pedantic: no error, warning or pedantic tag"

# The copyright file is machine-readable (the format line first, and
# every Files paragraph with its Copyright and License), and the changelog
# parses as a Debian changelog whose newest entry is the package's version.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tovanel/copyright >"$work/copyright"
/usr/bin/python3 - "$work/copyright" <<'PY' || fail "the copyright file is not machine-readable"
import re, sys
paragraphs = [p for p in open(sys.argv[1], encoding="utf-8").read().split("\n\n") if p.strip()]
header = paragraphs[0]
assert header.splitlines()[0] == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", "format line"
files = 0
for p in paragraphs[1:]:
    fields = set(re.findall(r"^([A-Za-z-]+):", p, re.M))
    assert "Files" in fields and "Copyright" in fields and "License" in fields, p
    files += 1
assert files >= 1
PY
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tovanel/changelog.gz | gunzip >"$work/changelog"
[[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" == "$version" ]] ||
    fail "the changelog's newest entry is not version $version"
echo "ok: DEP-5 copyright file and a changelog for version $version"

# The package names of the Depends field, without versions or alternatives.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; s/:.*//' | sed '/^$/d' | sort -u)
[[ -n "$depends" ]] || fail "the package has no dependencies"

# The packages that hold the libraries the programs link, found from their
# NEEDED entries; the Depends field must be exactly these.
dpkg-deb -x "$deb" "$work/extracted"
linked=
for soname in $(objdump -p "$work/extracted/usr/bin/tovanel" "$work/extracted/usr/bin/tovanel-render" |
                awk '$1 == "NEEDED" {print $2}' | sort -u); do
    owners=$(dpkg -S "*/$soname" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | sed 's/:.*//; s/[[:space:]]//g' | sort -u)
    [[ -n "$owners" ]] || fail "no installed package holds $soname"
    owner=$(comm -12 <(echo "$owners") <(echo "$depends") | head -n1)
    [[ -n "$owner" ]] || fail "$soname comes from $(echo $owners), which Depends does not name"
    linked+="$owner"$'\n'
done
extra=$(comm -23 <(echo "$depends") <(echo "$linked" | sed '/^$/d' | sort -u))
[[ -z "$extra" ]] || fail "Depends names packages of no linked library: $(echo $extra)"
echo "ok: Depends is the linked libraries' packages: $(echo $depends)"

# The libraries are the system's; a search path of the programs' own would
# load a library from beside them first.
for binary in usr/bin/tovanel usr/bin/tovanel-render; do
    paths=$(objdump -p "$work/extracted/$binary" | awk '$1 == "RUNPATH" || $1 == "RPATH"')
    [[ -z "$paths" ]] || fail "/$binary has a search path: $(echo $paths)"
done
echo "ok: no RUNPATH or RPATH in the packaged programs"

start=$SECONDS
installed=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -o DPkg::Lock::Timeout=120 "$deb" \
    >"$work/install.log" 2>&1 || fail "apt-get install failed"
dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" || fail "$package is not installed"
[[ -x /usr/bin/tovanel ]] || fail "/usr/bin/tovanel is missing"
echo "ok: installed with apt-get in $((SECONDS - start)) s"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tovanel-render --version) ||
    fail "/usr/bin/tovanel-render --version failed"
[[ "$version" == "tovanel-render 3.1" ]] || fail "/usr/bin/tovanel-render --version printed \"$version\""
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tovanel-render --focal 100 --rays 50,100,150 --png "$work/m.png" ||
    fail "/usr/bin/tovanel-render could not draw a figure"
echo "ok: /usr/bin/tovanel-render runs without a display: $version"

start_xvfb "1280x1024"

QT_QPA_PLATFORM=xcb /usr/bin/tovanel >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tovanel  Version 3\.1 $' | head -n1) ||
    fail "the installed program's window did not appear"
[[ -n "$window" ]] || fail "the installed program's window did not appear"
echo "ok: the window of /usr/bin/tovanel appeared"

# The desktop matches the window to its entry by the window class.
class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$id.desktop")
xprop -id "$window" WM_CLASS | grep -q "\"$class\"\$" ||
    fail "window class $(xprop -id "$window" WM_CLASS) is not the entry's $class"
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' || true)
for size in 16 128; do
    grep -qF "Icon ($size x $size)" <<<"$icons" || fail "the window has no $size x $size icon"
done
echo "ok: the window has the entry's class $class and the icon"

kill -0 "$program_pid" 2>/dev/null || fail "the program exited"
stop "$program_pid"
program_pid=

DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y "$package" >"$work/remove.log" 2>&1 ||
    fail "apt-get remove failed"
installed=0
! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || fail "$package is still installed"
[[ ! -e /usr/bin/tovanel ]] || fail "/usr/bin/tovanel is still there"
[[ ! -e /usr/bin/tovanel-render ]] || fail "/usr/bin/tovanel-render is still there"
echo "ok: removed again"

echo "deb-test: PASS"
