#!/usr/bin/env bash
# Takes a screenshot of alert windows on a virtual X server.
#
#   alert_screenshot.sh <build folder> <screenshot.png>
#
# Needs the test programs built (target alert_preview) and xvfb-run
# (scripts/setup, package xvfb).
set -euo pipefail

(($# == 2)) || { echo "usage: alert_screenshot.sh <build folder> <screenshot.png>" >&2; exit 2; }
preview="$1/tests/alert_preview"
[[ -x $preview ]] || { echo "alert_screenshot: $preview not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "alert_screenshot: xvfb-run missing: run scripts/setup" >&2; exit 1; }

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; this program's own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$preview" "$2"
echo "alert_screenshot: saved $2"
