#!/usr/bin/env python3
"""Writes data/speech/espeak-voices.tsv: the speech modes of the espeak-ng adapter.

Each mode's 16-byte identifier is the name-based (version 5) UUID of "espeak-ng:" + the
espeak-ng voice name in the URL namespace, written in the usual braced text form."""
import sys
import uuid

# espeak-ng voice (+variant), language, gender, mode name; the first row is the default.
MODES = [
    ("en-us", "en-US", "male", "English (America), male"),
    ("en-us+f3", "en-US", "female", "English (America), female"),
    ("en", "en-GB", "male", "English (Great Britain), male"),
    ("en+f3", "en-GB", "female", "English (Great Britain), female"),
    ("en-gb-scotland", "en-GB", "male", "English (Scotland), male"),
    ("en-029", "en", "male", "English (Caribbean), male"),
]

out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w", newline="\n")
out.write("# Speech modes of the espeak-ng adapter: mode identifier, espeak-ng voice, language,\n")
out.write("# gender, name. The first row is the default mode (unknown or all-zero identifiers).\n")
out.write("# Made by tools/make-speech-voices.py; identifiers are uuid5(URL, \"espeak-ng:\" + voice).\n")
for voice, language, gender, name in MODES:
    guid = uuid.uuid5(uuid.NAMESPACE_URL, "espeak-ng:" + voice)
    out.write("{%s}\t%s\t%s\t%s\t%s\n" % (str(guid).upper(), voice, language, gender, name))
