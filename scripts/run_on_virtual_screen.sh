#!/usr/bin/env bash
# Runs a preview program on a virtual X server; the screenshot scripts call it.
#
#   run_on_virtual_screen.sh <script name> <preview program> <argument>...
#
# PREVIEW_STYLE names a Qt style to draw with; the preview is stopped after
# PREVIEW_SECONDS seconds (120 unless set). Needs xvfb-run (scripts/setup,
# package xvfb).
set -euo pipefail

name=$1 preview=$2
shift 2
[[ -x $preview ]] || { echo "$name: $preview not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "$name: xvfb-run missing: run scripts/setup" >&2; exit 1; }

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; the windows' own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export QT_QPA_PLATFORM=xcb
[[ -n ${PREVIEW_STYLE:-} ]] && export QT_STYLE_OVERRIDE=$PREVIEW_STYLE
timeout "${PREVIEW_SECONDS:-120}" xvfb-run -a -s "-screen 0 1024x768x24" "$preview" "$@"
