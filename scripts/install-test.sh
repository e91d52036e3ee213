#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under the prefix /usr and checks
# what lands there: exactly the program, its desktop entry, its icon and its
# AppStream description, each valid and naming the others, and
# tovanel-render, which runs from the install; the manual pages of both,
# compressed, and neither program with a RUNPATH or RPATH.
#
# Usage: install-test.sh path/to/build-dir desktop-id
set -euo pipefail

build=${1:?usage: install-test.sh path/to/build-dir desktop-id}
id=${2:?usage: install-test.sh path/to/build-dir desktop-id}

fail() {
    echo "install-test: FAIL: $*" >&2
    exit 1
}

for tool in desktop-file-validate appstreamcli objdump; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

program=usr/bin/tovanel
entry=usr/share/applications/$id.desktop
icon=usr/share/icons/hicolor/scalable/apps/$id.svg
metainfo=usr/share/metainfo/$id.metainfo.xml
render=usr/bin/tovanel-render
manual=usr/share/man/man1/tovanel.1.gz
render_manual=usr/share/man/man1/tovanel-render.1.gz
copyright=usr/share/doc/tovanel/copyright
changelog=usr/share/doc/tovanel/changelog.gz
pages=(usr/share/doc/tovanel/home.html usr/share/doc/tovanel/description.html)

expected=$(printf '%s\n' "$program" "$manual" "$entry" "$icon" "$metainfo" "$render" "$render_manual" "$copyright" \
    "$changelog" "${pages[@]}" | sort)
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[[ "$actual" == "$expected" ]] ||
    fail "installed files differ from the expected ones:$(diff <(echo "$expected") <(echo "$actual") | sed 's/^/\n  /')"
echo "ok: the install has exactly the program, the entry, the icon, the description, tovanel-render, their manuals, the copyright file, the changelog and the two pages"

[[ -x "$root/$program" ]] || fail "$program is not executable"

# The build tree's programs find nothing of their own beside them either,
# so an installed one has no search path.
for binary in "$program" "$render"; do
    paths=$(objdump -p "$root/$binary" | awk '$1 == "RUNPATH" || $1 == "RPATH"')
    [[ -z "$paths" ]] || fail "$binary has a search path: $(echo $paths)"
done
echo "ok: no RUNPATH or RPATH in the installed programs"

# tovanel-render needs no display; the installed one draws a figure.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/$render" --version) || fail "$render --version failed"
[[ "$version" == "tovanel-render $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ]] ||
    fail "$render --version printed \"$version\""
env -u DISPLAY -u WAYLAND_DISPLAY "$root/$render" --focal 100 --rays 50,100,150 --png "$work/m.png" --log "$work/m.txt" ||
    fail "$render could not draw a figure"
[[ "$(head -c 8 "$work/m.png" | od -An -tx1 | tr -d ' ')" == 89504e470d0a1a0a ]] || fail "$render wrote no PNG"
[[ -s "$work/m.txt" ]] || fail "$render wrote no log"
echo "ok: $render --version: $version; it draws a figure and its log"

# Each manual formats without a warning from groff, and names its program.
for page in "$manual" "$render_manual"; do
    name=$(basename "$page" .1.gz)
    [[ "$(head -c 2 "$root/$page" | od -An -tx1 | tr -d ' ')" == 1f8b ]] || fail "$page is not compressed"
    LC_ALL=C MANWIDTH=80 man --warnings -l "$root/$page" >"$work/man.txt" 2>"$work/man.log" ||
        { cat "$work/man.log" >&2; fail "$page does not format"; }
    [[ ! -s "$work/man.log" ]] || { cat "$work/man.log" >&2; fail "$page formats with warnings"; }
    grep -q "^NAME" "$work/man.txt" && grep -Eq "^ *$name +- " "$work/man.txt" || fail "$page does not name $name"
done
echo "ok: the manuals of tovanel and tovanel-render format"

# Hints and warnings count as failures too.
report=$(desktop-file-validate "$root/$entry" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
echo "ok: desktop-file-validate"

appstreamcli validate --no-net --strict "$root/$metainfo" >"$work/validate.log" 2>&1 ||
    { cat "$work/validate.log" >&2; fail "appstreamcli validate"; }
# The tree as a whole: the description's launchable names an installed entry.
appstreamcli validate-tree --no-net --strict "$root" >"$work/tree.log" 2>&1 ||
    { cat "$work/tree.log" >&2; fail "appstreamcli validate-tree"; }
echo "ok: appstreamcli validate, validate-tree"

key() {
    sed -n "s/^$1=//p" "$root/$entry" | head -n1
}
[[ "$(key Exec)" == "$(basename "$program")" ]] || fail "Exec=$(key Exec) is not the installed program"
[[ "$(key Icon)" == "$id" ]] || fail "Icon=$(key Icon) is not the installed icon $id"
grep -q "<id>$id</id>" "$root/$metainfo" || fail "the description's id is not $id"
grep -q "<binary>$(basename "$program")</binary>" "$root/$metainfo" || fail "the description does not provide the program"
grep -q '<svg[ >]' "$root/$icon" || fail "$icon is no SVG image"
echo "ok: entry, icon and description name each other"

echo "install-test: PASS"
