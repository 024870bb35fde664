#!/usr/bin/env bash
# Saves the pictures of the controls gallery, drawn on a virtual X server.
#
#   controls_screenshot.sh <build folder> <out folder>
#
# Needs the gallery built (target controls_gallery) and xvfb-run
# (scripts/setup, package xvfb). Writes one <group>.png per group.
set -euo pipefail

(($# == 2)) || { echo "usage: controls_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
gallery="$1/tests/controls_gallery"
[[ -x $gallery ]] || { echo "controls_screenshot: $gallery not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "controls_screenshot: xvfb-run missing: run scripts/setup" >&2; exit 1; }

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; the controls' own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$gallery" "$2"
echo "controls_screenshot: saved the pictures in $2"
