#!/usr/bin/env bash
# Saves the picture of the grid preview, drawn on a virtual X server.
#
#   listgrid_screenshot.sh <build folder> <out folder>
#
# Needs the preview built (target listgrid_preview) and xvfb-run
# (scripts/setup, package xvfb). Writes <out folder>/shot.png.
set -euo pipefail

(($# == 2)) || { echo "usage: listgrid_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
PREVIEW_STYLE=Fusion PREVIEW_SECONDS=60 "$(dirname "$0")/../../../scripts/run_on_virtual_screen.sh" listgrid_screenshot "$1/tests/listgrid_preview" "$2"
echo "listgrid_screenshot: saved $2/shot.png"
