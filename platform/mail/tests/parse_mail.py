#!/usr/bin/env python3
"""Parses a mail file with Python's email package and prints what a mail program sees:
the headers, then one line per leaf part (type, file name, size, CRC-32 of the bytes)."""
import email
import email.policy
import zlib
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
for defect in msg.defects:
    print("defect", type(defect).__name__)
for line in raw.split(b"\r\n"):
    if b"\n" in line or b"\r" in line:
        print("bare line break")
print("headers", ",".join(sorted(k.lower() for k in msg.keys())))
print("subject", msg["subject"] if "subject" in msg else "<none>")
print("unsent", msg.get("x-unsent", "<none>"))
for part in msg.walk():
    if part.is_multipart():
        print("multipart", part.get_content_type())
        continue
    for defect in part.defects:
        print("defect", type(defect).__name__)
    data = part.get_payload(decode=True)
    print("part", part.get_content_type(), part.get_filename() or "-", len(data), "%08x" % zlib.crc32(data))
