#!/usr/bin/env bash
# Saves the picture of the index program's window after an UPDATE, drawn on a
# virtual X server.
#
#   catalyn_screenshot.sh <build folder> <out folder>
#
# Needs the preview built (target catalyn_preview) and xvfb-run
# (scripts/setup, package xvfb). Writes <out folder>/shot.png.
set -euo pipefail

(($# == 2)) || { echo "usage: catalyn_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
preview="$1/tests/catalyn_preview"
[[ -x $preview ]] || { echo "catalyn_screenshot: $preview not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "catalyn_screenshot: xvfb-run missing: run scripts/setup" >&2; exit 1; }

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; the program's own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$preview" "$2"
echo "catalyn_screenshot: saved $2/shot.png"
