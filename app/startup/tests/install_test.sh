#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user installs it, and
# converts the demo recording with the installed program, started through
# its link in <prefix>/bin and without a display.
#
#   install_test.sh <build folder> <qm_make_demo>
set -euo pipefail

build="$1"
make_demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
program="$prefix/quillmark"

fail() {
  echo "install test: $*" >&2
  exit 1
}

# Runs the installed program headless, with its registry file, temporary,
# runtime and state folders in the test's folder.
mkdir -m 700 "$work/tmp" "$work/runtime" "$work/state"
quillmark() {
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" "$prefix/bin/Quillmark" "$@"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in Quillmark Launchet DllQNFileAccess.so deutsch.lng english.lng deutsch.bin english.bin; do
  [[ -f "$program/$file" ]] || fail "$file is not in $program"
done
[[ -f "$program/Catalyn" ]] || fail "Catalyn is not in $program"
[[ -f "$program/QmarkSvc" ]] || fail "QmarkSvc is not in $program"
[[ -L "$prefix/bin/Quillmark" ]] || fail "$prefix/bin/Quillmark is no link"
[[ "$(readlink -f "$prefix/bin/Quillmark")" == "$(readlink -f "$program/Quillmark")" ]] ||
  fail "$prefix/bin/Quillmark does not lead to $program/Quillmark"
# The artwork drawn at build time: the logo of the main window and the help file.
for file in logo.y Quillmark.pdf; do
  [[ -s "$program/$file" ]] || fail "$file is not in $program"
done

"$make_demo" "$work/demo" >/dev/null
cp "$work/demo/program/Quillmark.ini" "$program/"

status=0
quillmark "/SOURCE:$work/demo/in/demo.qnd" || status=$?
[[ $status -eq 0 ]] || fail "the conversion ended with $status"
grep -q '"TI101"' "$work/demo/out/demo.csv" || fail "no channel TI101 in $work/demo/out/demo.csv"
grep -q 'demo.qnd' "$program/sourcefiledb.dat" || fail "the done-list in the program folder lacks the file"

# The program folder's language file words the report.
status=0
quillmark "/SOURCE:$work/demo/in/missing.qnd" 2>/dev/null || status=$?
[[ $status -eq 4 ]] || fail "a missing file ended with $status, not 4"
grep -q "Die zu konvertierende Datei existiert nicht: $work/demo/in/missing.qnd ;" "$program/error.log" ||
  fail "error.log lacks the sentence for the missing file"
