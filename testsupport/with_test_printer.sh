#!/usr/bin/env bash
# Runs a command against a private CUPS scheduler of its own with one PDF
# queue, so print tests neither need nor touch the machine's printers.
#
#   with_test_printer.sh <command> [arguments...]
#
# The command sees CUPS_SERVER (the scheduler's socket), QM_TEST_PRINTER
# (the queue, also the default printer) and QM_TEST_PRINTER_OUTPUT (the PDF
# file each job on the queue writes, replaced by the next job), and a
# temporary folder (TMPDIR) and runtime folder (XDG_RUNTIME_DIR) of its own.
# The scheduler is ended when the command ends; its exit status is the
# command's. A missing or failing scheduler is an error, never a skip.
set -euo pipefail

readonly queue=QuillmarkTestPDF
readonly ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
readonly start_timeout_s=30

fail() {
  echo "with_test_printer: $*" >&2
  exit 1
}

(($# > 0)) || fail "usage: with_test_printer.sh <command> [arguments...]"
cupsd_bin=$(command -v cupsd || true)
[[ -x $cupsd_bin ]] || cupsd_bin=/usr/sbin/cupsd
[[ -x $cupsd_bin ]] || fail "cupsd not found: run scripts/setup (packages cups, cups-client, cups-filters)"
lpadmin_bin=$(command -v lpadmin || true)
[[ -x $lpadmin_bin ]] || lpadmin_bin=/usr/sbin/lpadmin
[[ -x $lpadmin_bin ]] || fail "lpadmin not found: run scripts/setup (package cups-client)"
command -v lpstat >/dev/null || fail "lpstat not found: run scripts/setup (package cups-client)"
[[ -r $ppd ]] || fail "$ppd not found: run scripts/setup (package cups-filters)"

# The filters run as the scheduler's user "lp", so the folder must be
# reachable for it; the scheduler sets the modes of its own subfolders.
root=$(mktemp -d /tmp/qm-cups.XXXXXX)
chmod 755 "$root"
cupsd_pid=""
cleanup() {
  if [[ -n $cupsd_pid ]] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$cupsd_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 143' TERM INT  # so that a time-out still ends the scheduler

# The scheduler gives its spool, cache and state folders the owners and
# modes its filters need; the temporary folder is left to us.
mkdir -p "$root"/{conf,spool,cache,state,tmp,log,out}
chgrp lp "$root/tmp" || fail "no group lp: run scripts/setup (package cups)"
chmod 1770 "$root/tmp"
chmod 755 "$root/out"
socket="$root/cups.sock"
cat >"$root/conf/cupsd.conf" <<CONF
Listen $socket
Browsing No
LogLevel warn
MaxLogSize 0
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$root/conf/cups-files.conf" <<CONF
ServerRoot $root/conf
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
FileDevice Yes
CONF

"$cupsd_bin" -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" </dev/null &
cupsd_pid=$!

export CUPS_SERVER=$socket
deadline=$((SECONDS + start_timeout_s))
until [[ -S $socket ]] && lpstat -r >/dev/null 2>&1; do
  if ! kill -0 "$cupsd_pid" 2>/dev/null; then
    cat "$root/log/error_log" >&2 2>/dev/null || true
    fail "cupsd ended at start"
  fi
  ((SECONDS < deadline)) || fail "cupsd did not answer within ${start_timeout_s}s"
  sleep 0.1
done

output="$root/out/$queue.pdf"
"$lpadmin_bin" -p "$queue" -E -v "file://$output" -P "$ppd" ||
  fail "lpadmin could not add the queue $queue"
"$lpadmin_bin" -d "$queue" || fail "lpadmin could not make $queue the default printer"

export QM_TEST_PRINTER=$queue
export QM_TEST_PRINTER_OUTPUT=$output
# The command's temporary and runtime folders go with the scheduler's, so
# that nothing it or the programs it starts put there stays in /tmp; the
# temporary one is open to every user as /tmp is.
mkdir -m 1777 "$root/command-tmp"
mkdir -m 700 "$root/command-runtime"
export TMPDIR=$root/command-tmp
export XDG_RUNTIME_DIR=$root/command-runtime
status=0
# Waited for in the background, so that a signal is handled at once.
"$@" &
wait $! || status=$?
if ((status != 0)) && [[ -s $root/log/error_log ]]; then
  echo "with_test_printer: scheduler log:" >&2
  cat "$root/log/error_log" >&2
fi
exit "$status"
