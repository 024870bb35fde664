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
mkdir -p "$2"
PREVIEW_SECONDS=60 "$(dirname "$0")/../../scripts/run_on_virtual_screen.sh" launchet_screenshot "$1/tests/launchet_preview" "$2/shot.png"
echo "launchet_screenshot: saved $2/shot.png"
