#!/usr/bin/env python3
"""The GCompris source of fetch-real-speech.py on a small voices folder and resource files:
which recordings get which text, speaker and licence, and which are left out."""
import os
import runpy
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
fetch = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "fetch-real-speech.py")))

LICENSE = """./de/words:
alligator.ogg  Someone Else / GPL

./en/words:
alligator.ogg  http://www.art4apps.org/ Creative Common License BY-SA
orange-color.ogg  http://www.art4apps.org/ Creative Common License BY-SA

./en/geography:
costa_rica.ogg\t\t\tJulia Wycherley / GPL 3+

./en/alphabet:
U0061.ogg\t\tJulia Wycherley 2011 / GPL
U0033.ogg\t\tJulia Wycherley 2011 / GPL
12.ogg\t\tJulia Wycherley 2011 / GPL
U00E9.ogg\t\tJulia Wycherley 2011 / GPL

./en/misc:
waytogo.ogg\t\tJulia Wycherley 2011 / GPL
click_on_letter.ogg\t\tJulia Wycherley 2011 / GPL

./en/intro:
algebra_by.ogg  Julia Wycherley / GPL 3+
chess.ogg  Julia Wycherley / GPL 3+
erase.ogg  Julia Wycherley / GPL 3+
"""

# Resource files hold each activity's description as plain text among binary data.
RCC = {
    "algebra_by": b'\x00\x01qrc\x00  title: qsTr("Multiplication")\n'
                  b'//  intro: "Multiply the two numbers, \\"quickly\\""\n  goal: qsTr("x")\n',
    "chess": b"\x00\x02\n  intro: \"Play chess against Tux\"\n",
    "erase": b'\x00\x03  title: qsTr("Erase")\n',  # no introduction: its voice has no known text
}


class GcomprisSource(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        base = self.dir.name
        self.voices = os.path.join(base, "voices")
        os.makedirs(self.voices)
        with open(os.path.join(self.voices, "LICENSE"), "w", encoding="utf-8") as f:
            f.write(LICENSE)
        for section, body in [s.split(":\n", 1) for s in LICENSE.strip().split("\n\n")]:
            folder = os.path.join(self.voices, section[2:])
            os.makedirs(folder, exist_ok=True)
            for line in body.splitlines():
                open(os.path.join(folder, line.split()[0]), "wb").close()
        # A recording the LICENSE list does not name: its speaker is not known.
        open(os.path.join(self.voices, "en/words/unlisted.ogg"), "wb").close()
        self.root = os.path.join(base, "root")
        rcc = os.path.join(self.root, "usr/share/gcompris-qt/rcc")
        os.makedirs(rcc)
        for name, data in RCC.items():
            with open(os.path.join(rcc, name + ".rcc"), "wb") as f:
                f.write(data)

    def tearDown(self):
        self.dir.cleanup()

    def test_texts_speakers_and_licences(self):
        rows = {os.path.relpath(src, self.voices): (text, lang, speaker, licence)
                for src, text, lang, speaker, licence in fetch.gcompris(self.voices, self.root)}
        self.maxDiff = None
        art, julia = "gcompris-en-art4apps", "gcompris-en-julia-wycherley"
        cc, gpl3, gpl = "CC-BY-SA-3.0 (Art4Apps, GCompris voices)", "GPL-3+ (GCompris voices)", "GPL (GCompris voices)"
        self.assertEqual(rows, {
            "en/words/alligator.ogg": ("alligator", "en", art, cc),
            "en/words/orange-color.ogg": ("orange", "en", art, cc),
            "en/geography/costa_rica.ogg": ("costa rica", "en", julia, gpl3),
            "en/alphabet/U0061.ogg": ("a", "en", julia, gpl),
            "en/alphabet/U0033.ogg": ("three", "en", julia, gpl),
            "en/alphabet/12.ogg": ("twelve", "en", julia, gpl),
            "en/misc/waytogo.ogg": ("way to go", "en", julia, gpl),
            "en/intro/algebra_by.ogg": ('Multiply the two numbers, "quickly"', "en", julia, gpl3),
            "en/intro/chess.ogg": ("Play chess against Tux", "en", julia, gpl3),
        })

    def test_a_missing_license_list_is_an_error(self):
        os.remove(os.path.join(self.voices, "LICENSE"))
        with self.assertRaises(fetch.Failure):
            list(fetch.gcompris(self.voices, self.root))


if __name__ == "__main__":
    sys.exit(unittest.main())
