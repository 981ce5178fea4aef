#!/usr/bin/env python3
"""The LJ Speech source of fetch-real-speech.py on a small folder and on a git repository whose
newest metadata list names fewer recordings than an older one."""
import os
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
fetch = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "fetch-real-speech.py")))

OLD_LIST = ("LJ001-0001|Printing, in 1476|Printing, in fourteen seventy-six\n"
            "LJ001-0002|in being comparatively modern.|in being comparatively modern.\n"
            "LJ001-0003|has never been surpassed.|\n")
NEW_LIST = "LJ001-0001|Printing, in 1476|Printing, in fourteen seventy-six\n"


def git(repo, *args):
    subprocess.run(["git", "-C", repo, "-c", "user.name=t", "-c", "user.email=t@t"] + list(args),
                   check=True, capture_output=True)


class LjspeechSource(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.base = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def subset(self, folder, listing, clips):
        os.makedirs(os.path.join(folder, "wavs"), exist_ok=True)
        with open(os.path.join(folder, "metadata.csv"), "w", encoding="utf-8") as f:
            f.write(listing)
        for clip in clips:
            open(os.path.join(folder, "wavs", clip + ".wav"), "wb").close()

    def rows(self, path):
        cache = os.path.join(self.base, "cache")
        return {os.path.basename(src): (text, lang, speaker)
                for src, text, lang, speaker in fetch.ljspeech(path, cache)}

    def test_a_folder_gives_the_normalised_texts_of_its_recordings(self):
        folder = os.path.join(self.base, "lj")
        # LJ001-0004 is listed without a recording; LJ001-0003 has no normalised text.
        self.subset(folder, OLD_LIST + "LJ001-0004|Missing.|Missing.\nnot a row\n",
                    ["LJ001-0001", "LJ001-0002", "LJ001-0003"])
        self.assertEqual(self.rows(folder), {
            "LJ001-0001.wav": ("Printing, in fourteen seventy-six", "en", "ljspeech"),
            "LJ001-0002.wav": ("in being comparatively modern.", "en", "ljspeech"),
            "LJ001-0003.wav": ("has never been surpassed.", "en", "ljspeech"),
        })

    def test_a_repository_takes_the_texts_of_every_version_of_its_list(self):
        work = os.path.join(self.base, "work")
        folder = os.path.join(work, fetch.LJSPEECH)
        os.makedirs(work)
        git(work, "init", "-q")
        self.subset(folder, OLD_LIST, ["LJ001-0001", "LJ001-0002"])
        git(work, "add", "-A")
        git(work, "commit", "-q", "-m", "subset")
        self.subset(folder, NEW_LIST, [])
        git(work, "commit", "-q", "-a", "-m", "shorter list")
        rows = self.rows(os.path.join(work, ".git"))
        self.assertEqual(sorted(rows), ["LJ001-0001.wav", "LJ001-0002.wav"])
        self.assertEqual(rows["LJ001-0002.wav"][0], "in being comparatively modern.")


if __name__ == "__main__":
    sys.exit(unittest.main())
