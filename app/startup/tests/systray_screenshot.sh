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
"$(dirname "$0")/../../../scripts/run_on_virtual_screen.sh" systray_screenshot "$1/tests/systray_preview" "$2"
echo "systray_screenshot: saved the pictures in $2"
