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
preview="$1/tests/pages_preview"
[[ -x $preview ]] || { echo "pages_screenshot: $preview not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "pages_screenshot: xvfb-run missing: run scripts/setup" >&2; exit 1; }

# An address-sanitizer build would report what the X and D-Bus client
# libraries keep until exit; the pages' own tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$preview" "$2"
echo "pages_screenshot: saved the pictures in $2"
