#!/usr/bin/env python3
"""The check real-speech-corpus.py --strict makes of one recording's word and phone alignments."""
import os
import runpy
import sys
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
corpus = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "real-speech-corpus.py")))

# "big dog": b ih g | d ao g
PRONUNCIATIONS = [["B", "IH", "G"], ["D", "AO", "G"]]
WORDS = [(0.20, 0.50, "big"), (0.60, 1.00, "dog")]
PHONES = [(0.20, 0.28, "b"), (0.28, 0.42, "ih"), (0.42, 0.50, "g"),
          (0.60, 0.68, "d"), (0.68, 0.90, "ao"), (0.90, 1.00, "g")]


def moved(index, start=None, stop=None):
    phones = list(PHONES)
    a, b, name = phones[index]
    phones[index] = (a if start is None else start, b if stop is None else stop, name)
    return phones


class AlignmentCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("the two alignments agree", WORDS, PHONES, False),
            ("ends within the slack", WORDS, moved(0, start=0.24), False),
            ("a word's start too far from its first phone", WORDS, moved(0, start=0.27), True),
            ("a word's end too far from its last phone", WORDS, moved(5, stop=0.90), True),
            ("a pause inside a word", WORDS, moved(1, stop=0.35), True),
            ("a pause between words", WORDS, PHONES, False),
            ("a phone missing", WORDS, PHONES[:-1], True),
            ("a word missing", WORDS[:1], PHONES, True),
        ]
        for name, words, phones, expected in cases:
            with self.subTest(name):
                self.assertEqual(corpus.disagree(words, phones, PRONUNCIATIONS), expected)


if __name__ == "__main__":
    sys.exit(unittest.main())
