#!/usr/bin/env python3
"""A caller on a socket for the door, as a BBS starts it.

    caller.py DOOR DIRECTORY TRANSCRIPT [ARGUMENT...] -- EXPECT REPLY [EXPECT REPLY...]

The door runs in DIRECTORY with the arguments given, its standard input and
output on one end of a socket pair, in a session of its own with no
controlling terminal (so its local screen is drawn nowhere). For each pair
the caller waits until EXPECT has arrived on the line, after what came
before, and then types REPLY (backslash escapes such as \\r allowed). Colour
and cursor codes are left out of what is matched, not out of TRANSCRIPT.
Exits 0 when every text arrived and the door then ended with exit status 0.
"""
import os
import re
import select
import socket
import subprocess
import sys
import time

STEP_SECONDS = 30
ANSI_CODE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]")


def main():
    door, directory, transcript, *rest = sys.argv[1:]
    split = rest.index("--")
    arguments, script = rest[:split], rest[split + 1:]
    ours, theirs = socket.socketpair()
    process = subprocess.Popen([door, *arguments], cwd=directory, stdin=theirs,
                               stdout=theirs, stderr=subprocess.PIPE,
                               start_new_session=True)
    theirs.close()
    received = b""
    seen = 0  # how much of the plain text earlier steps have used up

    def fail(message):
        process.kill()
        process.wait()
        with open(transcript, "wb") as out:
            out.write(received)
        sys.exit(f"caller: {message} (line so far in {transcript})")

    for i in range(0, len(script), 2):
        expect = script[i].encode("cp437")
        reply = script[i + 1].encode("latin-1").decode("unicode_escape").encode("latin-1")
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            plain = ANSI_CODE.sub(b"", received)
            found = plain.find(expect, seen)
            if found >= 0:
                seen = found + len(expect)
                break
            left = deadline - time.monotonic()
            if left <= 0:
                fail(f"no {script[i]!r} on the line")
            ready, _, _ = select.select([ours], [], [], left)
            if ready:
                chunk = ours.recv(4096)
                if not chunk:
                    fail(f"the door closed the line before {script[i]!r}")
                received += chunk
        ours.sendall(reply)

    # The door ends by itself once the dialogue is over; keep reading so that
    # it never blocks on a full line.
    deadline = time.monotonic() + STEP_SECONDS
    while process.poll() is None and time.monotonic() < deadline:
        ready, _, _ = select.select([ours], [], [], 0.1)
        if ready:
            received += ours.recv(4096)
    if process.poll() is None:
        fail("the door did not end")
    with open(transcript, "wb") as out:
        out.write(received)
    errors = process.stderr.read().decode(errors="replace")
    if process.returncode != 0:
        sys.exit(f"caller: the door exited with {process.returncode}: {errors}")


if __name__ == "__main__":
    main()
