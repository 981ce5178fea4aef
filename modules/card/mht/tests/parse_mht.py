#!/usr/bin/env python3
"""Reads a web archive with Python's email package and prints what a reader sees: the
top type, then one line per leaf part: type, Content-Location and the payload in hex."""
import email
import email.policy
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
for defect in msg.defects:
    print("defect", type(defect).__name__)
print("top", msg.get_content_type(), msg.get_param("boundary"))
for part in msg.walk():
    if part.is_multipart():
        continue
    for defect in part.defects:
        print("defect", type(defect).__name__)
    data = part.get_payload(decode=True)
    print("part", part.get_content_type(), part.get("content-location", "-"), data.hex())
