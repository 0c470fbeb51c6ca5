#!/usr/bin/env bash
# The hardware report as the player sends it: to the endpoint its setting names, once per
# installation whatever the answer, never without the setting. A loopback server records what it receives.
# Usage: HardwareReportProcessTests.sh PLAYER CONTENT_TOOL CONTENT_SOURCES MANAGED_FOLDER WORK_FOLDER
set -uo pipefail
source "$(dirname "$0")/../DefaultGame.sh"
PLAYER=$1 TOOL=$2 SOURCES=$3 MANAGED=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK/posts"
export VANTU_USER_ROOT="$WORK/user"
unset VANTU_HARDWARE_REPORT_URL VANTU_HARDWARE_REPORT_KEY
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

game_data "$TOOL" "$SOURCES" "$MANAGED" "$WORK/game/Data" "$WORK/tool.log" ||
    { echo "FAIL: content tool"; cat "$WORK/tool.log"; exit 1; }
cp -r "$MANAGED" "$WORK/game/Data/Managed"

# Answers each POST with the status in $WORK/status and keeps its head and body in posts/N.
cat >"$WORK/server.py" <<'PY'
import os, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
work = sys.argv[1]
class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args): pass
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        n = len(os.listdir(work + "/posts"))
        with open("%s/posts/%d" % (work, n), "wb") as f:
            f.write(("%s %s\n" % (self.command, self.path)).encode())
            for k, v in self.headers.items(): f.write(("%s: %s\n" % (k, v)).encode())
            f.write(b"\n" + body)
        status = open(work + "/status").read().strip()
        if status == "endless":
            # A reply that never ends, until the client hangs up.
            self.send_response(200); self.send_header("Transfer-Encoding", "chunked"); self.end_headers()
            block = b"x" * 65536
            try:
                while True:
                    self.wfile.write(b"10000\r\n" + block + b"\r\n")
            except OSError:
                return
        self.send_response(int(status)); self.send_header("Content-Length", "2"); self.end_headers()
        self.wfile.write(b"ok")
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()
PY
echo 500 >"$WORK/status"
# The server ends with the test, and after five minutes at most should the test be killed.
coproc SERVER { exec timeout 300 python3 "$WORK/server.py" "$WORK"; }
read -r PORT <&"${SERVER[0]}" || { echo "FAIL: the loopback server did not start"; exit 1; }
trap 'kill $SERVER_PID 2>/dev/null' EXIT
URL="http://127.0.0.1:$PORT/HWStats.cgi"

run() { "$PLAYER" --frames 30 "$WORK/game" >"$WORK/run.log" 2>&1 || { fail "player run"; cat "$WORK/run.log"; }; }
posts() { ls "$WORK/posts" | wc -l; }

# Without the setting nothing is sent.
run
[ "$(posts)" = 0 ] || fail "a report was sent without an endpoint"

# One attempt per installation: an answer that is not a success is not tried again.
export VANTU_HARDWARE_REPORT_URL=$URL
run
[ "$(posts)" = 1 ] || fail "first start: $(posts) reports"
echo 200 >"$WORK/status"
run
[ "$(posts)" = 1 ] || fail "after a failed answer: $(posts) reports, expected no more"

post="$WORK/posts/0"
grep -q "^POST /HWStats.cgi$" "$post" || fail "request line: $(head -1 "$post")"
grep -qi "^Content-Type: application/x-www-form-urlencoded$" "$post" || fail "no form content type"
grep -qi "^X-Vantu-Version: 4.5.4p2$" "$post" || fail "no version header"
body=$(sed '1,/^$/d' "$post")
for field in "^os=" "&cpu=" "&gfxname=" "&cpucount=[0-9]+&" "&platform=8&" "&flags=[0-9]+&" "&hash=[0-9a-f]{32}&" \
             "&appId=" "&uuid=" "&model=" "&vantu=4.5.4p2&" "&build="; do
    grep -qE -- "$field" <<<"$body" || fail "body has no $field: $body"
done
grep -qE "Sanitizer|runtime error" "$WORK/run.log" && { fail "sanitizer report"; cat "$WORK/run.log"; }

# A reply that never ends is cut off at the services' bound, in one line naming the report.
rm -rf "$WORK/user"
echo endless >"$WORK/status"
run
grep -q "The hardware report was given up: The service's reply is too large (more than 262144 bytes)" "$WORK/run.log" ||
    { fail "an endless reply was not cut off"; cat "$WORK/run.log"; }
[ "$(grep -c "The hardware report was given up" "$WORK/run.log")" = 1 ] || fail "the cut-off was not told once"
grep -qE "Sanitizer|runtime error" "$WORK/run.log" && { fail "sanitizer report"; cat "$WORK/run.log"; }

[ $failures = 0 ] && echo "hardware report: all passed"
exit $failures
