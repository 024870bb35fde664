#!/usr/bin/env bash
# Peak memory of one conversion, measured on the program itself: a recording
# of each size is written to disk first, then converted to CSV by Quillmark
# in a process of its own under /usr/bin/time -v. The peak should not grow
# with the recording beyond what the reader keeps of the file.
#
#   bench/conversion_memory.sh [qn|lumo|teal] [sizes ...]
#
# qn (default): a QN recording of three channels by the demo writer, sizes in
# scans (default 1000000 10000000). lumo: a Vel200P display recording of
# eight channels, sizes in records (default 100000 1000000 3000000); the Lumo
# reader holds the whole file, so its peak grows by the file's size. teal: a
# keyed container of an eight-channel event recording, sizes in records
# (default as lumo); the Teal reader holds the deciphered file likewise.
#
# Release build in build/bench-memory; the recordings and outputs go to
# build/bench-memory/runs and are removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

family=qn
if [[ ${1:-} == qn || ${1:-} == lumo || ${1:-} == teal ]]; then
  family=$1
  shift
fi
sizes=("$@")
if ((${#sizes[@]} == 0)); then
  case $family in
    qn) sizes=(1000000 10000000) ;;
    lumo | teal) sizes=(100000 1000000 3000000) ;;
  esac
fi
build=build/bench-memory

scripts/setup >/dev/null
cmake --preset release -B "$build" -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target Quillmark DllLumoFileAccess DllTealFileAccess DllSorrelFileAccess qm_make_demo \
  qm_make_recording >/dev/null

runs="$build/runs"
trap 'rm -rf "$runs"' EXIT
printf '%12s %14s %14s %10s\n' "$([[ $family == qn ]] && echo scans || echo records)" "recording MiB" \
  "peak RSS MiB" seconds
for size in "${sizes[@]}"; do
  rm -rf "$runs"
  case $family in
    qn)
      "$build/tools/qm_make_demo" "$runs" "$size" >/dev/null
      source_file="$runs/in/demo.qnd"
      ;;
    lumo | teal)
      # The demo's folders and option file, with a recording of the family in place of its own.
      "$build/tools/qm_make_demo" "$runs" >/dev/null
      rm "$runs/in/demo.qnd"
      source_file="$runs/in/demo.$([[ $family == lumo ]] && echo lds || echo vbe)"
      "$build/tools/qm_make_recording" "$family" "$source_file" "$size"
      ;;
  esac
  cp "$build/bin/Quillmark" "$build"/bin/*.so "$build"/bin/*.lng "$runs/program/"
  report="$runs/time.txt"
  XDG_CONFIG_HOME="$runs/config" /usr/bin/time -v -o "$report" \
    "$runs/program/Quillmark" /STARTSFROMSERVICE "/SOURCE:$source_file" >/dev/null 2>&1 ||
    { echo "conversion of $size failed" >&2; cat "$report" >&2; exit 1; }
  [[ -s "$runs/out/demo.csv" ]] || { echo "no CSV for $size" >&2; exit 1; }
  peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$report")
  size_mib=$(( $(stat -c %s "$source_file") / 1048576 ))
  printf '%12s %14s %14s %10s\n' "$size" "$size_mib" "$((peak_kib / 1024))" "$wall"
done
