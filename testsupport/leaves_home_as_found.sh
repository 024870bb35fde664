#!/usr/bin/env bash
# Runs a test program as a user's shell would, without any of the folder
# variables a preset or desktop sets (XDG_*, TMPDIR), in a fresh home, and
# fails when the program leaves anything there: a test, however it is
# started, writes only into its own folders.
#
#   leaves_home_as_found.sh <program> [arguments...]
set -euo pipefail

(($# > 0)) || { echo "usage: leaves_home_as_found.sh <program> [arguments...]" >&2; exit 2; }
home=$(mktemp -d "${TMPDIR:-/tmp}/qm-home.XXXXXX")
trap 'rm -rf "$home"' EXIT

status=0
env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR -u XDG_DATA_HOME -u XDG_CACHE_HOME -u TMPDIR \
  HOME="$home" "$@" || status=$?
left=$(find "$home" -mindepth 1)
if [[ -n $left ]]; then
  printf 'leaves_home_as_found: the program left in the home:\n%s\n' "$left" >&2
  exit 1
fi
exit "$status"
