#!/usr/bin/env bash
# The page's Content-Security-Policy in headless Chromium: a copy of the built
# site with a probe added to the end of its head (a script file of the site
# that counts the policy's refusals and tries eval, then an inline script) is
# served on the loopback interface. The page must load its core and show the
# window (the form is no longer inert), and the only refusals must be the
# probe's own eval and inline script.
#
# Usage: web-csp-test.sh [site-dir]     (default build-web)
set -euo pipefail

site=${1:-build-web}
chromium=${CHROMIUM:-$(command -v chromium || true)}

fail() {
    echo "web-csp-test: FAIL: $*" >&2
    exit 1
}

[[ -x "$chromium" ]] || fail "Chromium is not installed"
[[ -f "$site/index.html" ]] || fail "$site has no index.html"

work=$(mktemp -d)
server_pid=
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/site" "$work/profile"
cp "$site"/* "$work/site/"
cat >"$work/site/probe.js" <<'JS'
const root = document.documentElement;
root.dataset.refused = "";
document.addEventListener("securitypolicyviolation", (event) => {
  root.dataset.refused += `${event.effectiveDirective}:${event.blockedURI || "-"} `;
});
try {
  eval("1");
  root.dataset.eval = "ran";
} catch {
  root.dataset.eval = "refused";
}
JS
probe='<script src="probe.js"></script><script>document.documentElement.dataset.inline = "ran";</script>'
sed -i "s|</head>|$probe\n</head>|" "$work/site/index.html"
grep -qF "$probe" "$work/site/index.html" || fail "the page has no </head> for the probe"

# A static server on a free port, which it writes once it listens.
python3 - "$work/site" "$work/port" <<'PY' >"$work/server.log" 2>&1 &
import functools, http.server, os, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/port" ]] && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; fail "the server exited"; }
    sleep 0.1
done
[[ -s "$work/port" ]] || fail "the server did not start"

args=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
      --user-data-dir="$work/profile" "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"
      --virtual-time-budget=10000 --dump-dom)
[[ "$(id -u)" -eq 0 ]] && args+=(--no-sandbox)
timeout 60 "$chromium" "${args[@]}" "http://127.0.0.1:$(cat "$work/port")/" >"$work/dom.html" 2>"$work/chromium.log" ||
    { tail -n 20 "$work/chromium.log" >&2; fail "Chromium did not load the page"; }

html=$(grep -o '<html[^>]*>' "$work/dom.html" | head -n1)
form=$(grep -o '<div id="Form1"[^>]*>' "$work/dom.html" | head -n1)
[[ -n "$html" && -n "$form" ]] || fail "the page's DOM has no window"
attribute() {
    sed -n "s/.* data-$1=\"\\([^\"]*\\)\".*/\\1/p" <<<"$html"
}
[[ "$(attribute inline)" != ran ]] || fail "an inline script ran"
[[ "$(attribute eval)" == refused ]] || fail "eval was not refused: $(attribute eval)"
refused=$(attribute refused | tr ' ' '\n' | sed '/^$/d' | sort)
[[ "$refused" == $'script-src-elem:inline\nscript-src:eval' ]] ||
    fail "the refusals are not exactly the probe's eval and inline script: $(echo $refused)"
[[ "$form" != *inert* ]] || fail "the window was not shown: the core did not load under the policy"
echo "ok: under the page's policy the core loads and the window shows; eval and inline scripts are refused"
echo "web-csp-test: PASS"
