#!/usr/bin/env bash
# command-sender as an author runs it beside a client under test: a client
# that sends half a record and closes leaves nothing behind for the next
# client, whose records are printed whole; a record whose length is above
# 10000 is reported. The clients are bash's own TCP connections.
# Usage: command_sender_program_test.sh BIN_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; echo "--- command-sender printed:"; cat "$work/out"; exit 1; }
wait_for() {  # SECONDS PATTERN: until the sender has printed a line matching it
    for _ in $(seq $(($1 * 20))); do grep -qE -- "$2" "$work/out" && return 0; sleep 0.05; done
    return 1
}

"$bin/command-sender" --port 0 </dev/null >"$work/out" 2>&1 &
wait_for 10 '^listening on 127\.0\.0\.1:[0-9]+$' || fail "the sender did not listen"
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")

# client SECONDS-TO-STAY BYTES: one connection that sends the bytes.
client() {
    exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "no connection to the sender"
    printf "$2" >&3
    sleep "$1"
    exec 3>&-
}
sync='\x25\x3D\x0F\x3E'
# Half a record: the header says 8 bytes, 3 come.
client 0.3 "${sync}\x08\x00\x00\x00abc"
wait_for 10 '^client connected$' || fail "the first client was not seen"
# A cuff start command, then a header with the length 10001.
client 0.3 "${sync}\x04\x00\x00\x00\x01\x00\x00\x00${sync}\x11\x27\x00\x00"
wait_for 10 '^received 4 bytes: 01 00 00 00$' ||
    fail "the second client's record was not printed whole"
wait_for 10 '^refused a record of length 10001 \(more than 10000\)$' || fail "the length 10001 was not reported"
[ "$(grep -c '^received' "$work/out")" -eq 1 ] || fail "more than the one record was printed"
echo "ok"
