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
PREVIEW_STYLE=Fusion PREVIEW_SECONDS=60 "$(dirname "$0")/../../scripts/run_on_virtual_screen.sh" catalyn_screenshot "$1/tests/catalyn_preview" "$2"
echo "catalyn_screenshot: saved $2/shot.png"
