#!/usr/bin/env bash
# Peak memory of one conversion, measured on the program itself: a QN
# recording of each size is written to disk first (three channels, by the
# demo writer), then converted to CSV by Quillmark in a process of its own
# under /usr/bin/time -v. The peak should not grow with the recording.
#
#   bench/conversion_memory.sh [scans ...]    (default: 1000000 10000000)
#
# Release build in build/bench-memory; the recordings and outputs go to
# build/bench-memory/runs and are removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
((${#sizes[@]})) || sizes=(1000000 10000000)
build=build/bench-memory

scripts/setup >/dev/null
cmake --preset release -B "$build" -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target Quillmark qm_make_demo >/dev/null

runs="$build/runs"
trap 'rm -rf "$runs"' EXIT
printf '%12s %14s %14s %10s\n' scans "recording MiB" "peak RSS MiB" seconds
for scans in "${sizes[@]}"; do
  rm -rf "$runs"
  "$build/tools/qm_make_demo" "$runs" "$scans" >/dev/null
  cp "$build/bin/Quillmark" "$build"/bin/*.so "$build"/bin/*.lng "$runs/program/"
  report="$runs/time.txt"
  XDG_CONFIG_HOME="$runs/config" /usr/bin/time -v -o "$report" \
    "$runs/program/Quillmark" /STARTSFROMSERVICE "/SOURCE:$runs/in/demo.qnd" >/dev/null 2>&1 ||
    { echo "conversion of $scans scans failed" >&2; cat "$report" >&2; exit 1; }
  [[ -s "$runs/out/demo.csv" ]] || { echo "no CSV for $scans scans" >&2; exit 1; }
  peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$report")
  size_mib=$(( $(stat -c %s "$runs/in/demo.qnd") / 1048576 ))
  printf '%12s %14s %14s %10s\n' "$scans" "$size_mib" "$((peak_kib / 1024))" "$wall"
done
