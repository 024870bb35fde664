#!/usr/bin/env bash
# Takes a screenshot of a started and a failed launcher window on a virtual X
# server.
#
#   launchet_screenshot.sh <build folder> <out folder>
#
# Needs the preview built (target launchet_preview) and xvfb-run
# (scripts/setup, package xvfb). Writes <out folder>/shot.png.
set -euo pipefail

(($# == 2)) || { echo "usage: launchet_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
preview="$1/tests/launchet_preview"
[[ -x $preview ]] || { echo "launchet_screenshot: $preview not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "launchet_screenshot: xvfb-run missing: run scripts/setup" >&2; exit 1; }
mkdir -p "$2"

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; the launcher's own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$preview" "$2/shot.png"
echo "launchet_screenshot: saved $2/shot.png"
