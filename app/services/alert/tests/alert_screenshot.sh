#!/usr/bin/env bash
# Takes a screenshot of alert windows on a virtual X server.
#
#   alert_screenshot.sh <build folder> <screenshot.png>
#
# Needs the test programs built (target alert_preview) and xvfb-run
# (scripts/setup, package xvfb).
set -euo pipefail

(($# == 2)) || { echo "usage: alert_screenshot.sh <build folder> <screenshot.png>" >&2; exit 2; }
PREVIEW_SECONDS=60 "$(dirname "$0")/../../../../scripts/run_on_virtual_screen.sh" alert_screenshot "$1/tests/alert_preview" "$2"
echo "alert_screenshot: saved $2"
