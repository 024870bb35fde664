#!/usr/bin/env bash
# Saves the picture of automatic operation's stand-in window (the desktop of
# the virtual X server has no notification area), drawn on a virtual X server.
#
#   systray_screenshot.sh <build folder> <out folder>
#
# Needs the preview built (target systray_preview) and xvfb-run (scripts/setup,
# package xvfb). Writes systray.png, and systray_en.png for the English texts.
set -euo pipefail

(($# == 2)) || { echo "usage: systray_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
preview="$1/tests/systray_preview"
[[ -x $preview ]] || { echo "systray_screenshot: $preview not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "systray_screenshot: xvfb-run missing: run scripts/setup" >&2; exit 1; }

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; the form's own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$preview" "$2"
echo "systray_screenshot: saved the pictures in $2"
