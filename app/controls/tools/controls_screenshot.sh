#!/usr/bin/env bash
# Saves the pictures of the controls gallery, drawn on a virtual X server.
#
#   controls_screenshot.sh <build folder> <out folder>
#
# Needs the gallery built (target controls_gallery) and xvfb-run
# (scripts/setup, package xvfb). Writes one <group>.png per group.
set -euo pipefail

(($# == 2)) || { echo "usage: controls_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
PREVIEW_SECONDS=60 "$(dirname "$0")/../../../scripts/run_on_virtual_screen.sh" controls_screenshot "$1/tests/controls_gallery" "$2"
echo "controls_screenshot: saved the pictures in $2"
