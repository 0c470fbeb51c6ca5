#!/usr/bin/env bash
# The programs and data files the suite takes from the system at run time are there: each one
# missing is one line that names the Debian package to install (scripts/install-deps installs
# them all), rather than a leak report without function names or a test failing far from the
# cause. Usage: SystemFiles.sh [SYMBOLIZER] (a sanitizer tree's path for the symbolizer)
set -uo pipefail
symbolizer=${1:-}
missing=0
need() { # need PACKAGE WHAT: WHAT is a path, or a program name looked up on the path
    local package=$1 what=$2
    if [[ $what == /* ]]; then
        [ -e "$what" ] && return
    else
        command -v "$what" >/dev/null && return
    fi
    echo "missing $what: install the Debian package $package"
    missing=$((missing + 1))
}
# The sanitizers' symbolizer, at the path the tests are given.
[ -n "$symbolizer" ] && need llvm-14 "$symbolizer"
# The certificate bundle web requests verify their servers with.
need ca-certificates /etc/ssl/certs/ca-certificates.crt
# The font faces the text tests and the default content name.
for face in DejaVuSans DejaVuSans-Bold; do
    need fonts-dejavu-core /usr/share/fonts/truetype/dejavu/$face.ttf
done
need fonts-dejavu-extra /usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf
for face in LiberationSans-Regular LiberationSans-Italic; do
    need fonts-liberation2 /usr/share/fonts/truetype/liberation2/$face.ttf
done
# The programs the tests run: media files made with ffmpeg, a loopback https server (python3
# with a certificate made by openssl), the player's window under a virtual X server.
need ffmpeg ffmpeg
need openssl openssl
need python3 python3
need xvfb xvfb-run
need xauth xauth
[ "$missing" -eq 0 ] && echo "ok   every system file the tests need is there"
exit "$missing"
