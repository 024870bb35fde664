#!/usr/bin/env bash
# Saves the pictures of the main window and its pages, drawn on a virtual X
# server.
#
#   pages_screenshot.sh <build folder> <out folder>
#
# Needs the preview built (target pages_preview) and xvfb-run (scripts/setup,
# package xvfb). Writes main_home.png, info.png, prgsettings.png, login.png,
# settings_properties.png, settings_optionfile.png, settings_option.png,
# settings_more.png, template_dialog.png, run_auto.png, run_manu.png and
# run_open_dialog.png, and the same with "_en" for the English texts.
set -euo pipefail

(($# == 2)) || { echo "usage: pages_screenshot.sh <build folder> <out folder>" >&2; exit 2; }
"$(dirname "$0")/../../../scripts/run_on_virtual_screen.sh" pages_screenshot "$1/tests/pages_preview" "$2"
echo "pages_screenshot: saved the pictures in $2"
