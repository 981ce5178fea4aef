#!/usr/bin/env python3
"""Fetches recordings of real speakers whose text is known and writes one manifest of them.

  python3 tools/lipsync-corpus/fetch-real-speech.py OUT [--cache DIR] [--fsdd PATH] [--gcompris PATH]
                                                    [--ljspeech PATH] [--jobs N]

Sources (Debian packages are fetched with apt-get download and unpacked with dpkg-deb -x into
the cache folder, default OUT/cache; nothing is installed):
  ktuberling-data   object names spoken in many languages; the text is the file's name
                    (the object's English name for "en"); languages whose files carry only the
                    English name hold no text of their own and are left out;
  klettres-data     letters and syllables in many languages, text from each sounds.xml;
  fillets-ng-data, fillets-ng-data-cs, fillets-ng-data-nl
                    the game's spoken dialogues (English, Czech, Dutch), text from the
                    level scripts (dialogs_LANG.lua; English: the dialogue's own line);
  --fsdd PATH       the Free Spoken Digit Dataset: a folder holding recordings/ or a bare git
                    repository of it (digits 0-9 by six speakers, 8 kHz);
  --gcompris PATH   GCompris' voices (a folder or a bare git repository of GCompris-voices), English
                    only: the words (text from the file name), countries, colours, letters and
                    numbers, a few words of praise, and the activities' spoken introductions, whose
                    text comes from the activities' descriptions in gcompris-qt-data (each
                    activity's "intro:" line); speaker and licence from the voices' LICENSE list.
                    Other languages' words are named in English, so their text is not known.
  --ljspeech PATH   recordings of the LJ Speech Dataset (one reader of non-fiction, 22 kHz, public
                    domain): a folder holding wavs/ and metadata.csv (ID|text|normalised text), or a
                    bare git repository holding such a folder as tests/data/ljspeech (Coqui TTS'
                    test subset), whose texts are taken from every stored version of its
                    metadata.csv (the newest lists 8 of the 32 recordings).

Every clip is copied as 16-bit mono WAV at its own rate into OUT/audio/SOURCE/... and listed in
OUT/real-speech.tsv (audio path relative to OUT, text, language, speaker, licence, source, rate,
seconds). Telephone prompts (asterisk sound packages) and the check clips (pocketsphinx-testdata,
alsa-utils) are never taken. Runs again without converting what is already there."""
import argparse
import concurrent.futures
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ElementTree

HEADER = "audio\ttext\tlanguage\tspeaker\tlicence\tsource\trate\tseconds"
PACKAGES = ["ktuberling-data", "klettres-data", "fillets-ng-data", "fillets-ng-data-cs", "fillets-ng-data-nl"]
# Reserved for checks made elsewhere: never training material.
RESERVED = re.compile(r"^(asterisk-.*|pocketsphinx-testdata|alsa-utils)$")
# The activities' descriptions, which hold the text of their spoken introductions.
GCOMPRIS_PACKAGES = ["gcompris-qt-data"]
DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


class Failure(Exception):
    pass


def run(cmd, **kw):
    try:
        return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout
    except FileNotFoundError:
        raise Failure("%s: program not found" % cmd[0])
    except subprocess.CalledProcessError as e:
        lines = (e.stderr or "").strip().splitlines()
        raise Failure("%s: %s" % (" ".join(cmd[:3]), lines[-1] if lines else "failed (exit %d)" % e.returncode))


def unpack_packages(cache, packages):
    debs, root = os.path.join(cache, "debs"), os.path.join(cache, "root")
    os.makedirs(debs, exist_ok=True)
    for package in packages:
        if RESERVED.match(package):
            raise Failure("%s is reserved for checks and never used here" % package)
        if not glob.glob(os.path.join(debs, package + "_*.deb")):
            run(["apt-get", "download", package], cwd=debs)
        for deb in glob.glob(os.path.join(debs, package + "_*.deb")):
            stamp = os.path.join(root, "." + os.path.basename(deb))
            if not os.path.exists(stamp):
                run(["dpkg-deb", "-x", deb, root])
                open(stamp, "w").close()
    return root


def clean(text):
    return " ".join(text.replace("\\n", " ").replace('\\"', '"').split())


def ktuberling(root):
    """(source file, text, language, speaker) for every object name with a text of its own."""
    sounds = os.path.join(root, "usr/share/ktuberling/sounds")
    themes = {}
    for path in sorted(glob.glob(os.path.join(sounds, "*.soundtheme"))):
        xml = open(path, encoding="utf-8").read()
        themes[os.path.basename(path)[:-len(".soundtheme")]] = re.findall(
            r'<sound\s+name="([^"]+)"\s+file="([^"]+)"', xml)
    # The English names and the English files' names (which differ in spelling now and then).
    english = {name for rows in themes.values() for name, _ in rows}
    english |= {os.path.splitext(os.path.basename(rel))[0] for _, rel in themes.get("en", [])}
    seen = set()
    for lang, rows in sorted(themes.items()):
        for name, rel in rows:
            src = os.path.join(sounds, rel)
            if not os.path.exists(src) or digest(src) in seen:
                continue  # missing, or the same recording under another variant of the language
            stem = os.path.splitext(os.path.basename(rel))[0]
            if lang == "en":
                text = name.split("_", 1)[1] if "_" in name and name.split("_", 1)[0] in THEME_PREFIXES else name
            elif stem in english or stem.rstrip("s") in english:
                continue  # the English name only: the spoken word is not known
            elif stem.startswith(name + "_"):
                text = stem[len(name) + 1:]
            else:
                text = stem.split("_", 1)[1] if "_" in stem else stem
            seen.add(digest(src))
            yield src, clean(text.replace("_", " ").replace("-", " ")), lang, "ktuberling-" + lang.split("@")[0]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


THEME_PREFIXES = {"butterflies", "christmas", "xmas", "egypt", "pizzeria", "tv", "moon", "potato", "robin",
                  "titanic", "train", "aquarium", "castle", "village", "halloween"}


def klettres(root):
    base = os.path.join(root, "usr/share/klettres")
    seen = set()
    for path in sorted(glob.glob(os.path.join(base, "*/sounds.xml"))):
        lang = os.path.basename(os.path.dirname(path))
        try:
            tree = ElementTree.parse(path)
        except ElementTree.ParseError as e:
            raise Failure("%s: %s" % (path, e))
        for node in tree.iter("sound"):
            name, rel = node.get("name"), node.get("file")
            src = os.path.join(base, rel or "")
            if not name or not rel or src in seen or not os.path.exists(src):
                continue
            seen.add(src)
            yield src, clean(name), lang, "klettres-" + lang


def fillets(root):
    base = os.path.join(root, "usr/share/games/fillets-ng")
    for lang in ["en", "cs", "nl"]:
        lines = {}
        for script in sorted(glob.glob(os.path.join(base, "script/*/dialogs*.lua"))):
            level, file = script.split(os.sep)[-2], os.path.basename(script)
            if file not in ("dialogs.lua", "dialogs_en.lua", "dialogs_%s.lua" % lang):
                continue
            text = open(script, encoding="utf-8").read()
            for m in re.finditer(r'dialogId\("([^"]+)",\s*("?[^",)]*"?),\s*"((?:[^"\\]|\\.)*)"\)\s*'
                                 r'(?:dialogStr\("((?:[^"\\]|\\.)*)"\))?', text):
                said = m.group(3) if lang == "en" else m.group(4)
                if said:
                    lines[(level, m.group(1))] = (clean(said), m.group(2).strip('"').replace("font_", ""))
        for src in sorted(glob.glob(os.path.join(base, "sound/*/%s/*.ogg" % lang))):
            key = (src.split(os.sep)[-3], os.path.basename(src)[:-4])
            if key in lines:
                text, who = lines[key]
                yield src, text, lang, "fillets-%s-%s" % (lang, who or "narrator")


def checkout(path, cache, name, paths):
    """The folder of a data set given as a folder or as a bare git repository (then its files
    under paths are unpacked once into the cache)."""
    if os.path.exists(os.path.join(path, paths[0])):
        return path
    if not os.path.exists(os.path.join(path, "HEAD")):
        raise Failure("%s: neither a folder with %s nor a git repository" % (path, paths[0]))
    out = os.path.join(cache, name)
    stamp = os.path.join(out, ".unpacked")
    if not os.path.exists(stamp):
        os.makedirs(out, exist_ok=True)
        archive = subprocess.run(["git", "--git-dir", path, "archive", "HEAD"] + paths,
                                 capture_output=True, check=False)
        if archive.returncode != 0:
            raise Failure("%s: git archive failed" % path)
        subprocess.run(["tar", "-x", "-C", out], input=archive.stdout, check=True)
        open(stamp, "w").close()
    return out


def fsdd(path, cache):
    folder = os.path.join(checkout(path, cache, "fsdd", ["recordings"]), "recordings")
    for src in sorted(glob.glob(os.path.join(folder, "*.wav"))):
        m = re.match(r"^(\d)_([a-z]+)_(\d+)\.wav$", os.path.basename(src))
        if m:
            yield src, DIGITS[int(m.group(1))], "en", "fsdd-" + m.group(2)


GCOMPRIS_FOLDERS = ["words", "geography", "colors", "alphabet", "misc", "intro"]
# The words of praise and the like whose recording says its file's name (others, such as
# "click_on_letter", say a sentence that is not known exactly).
GCOMPRIS_MISC = {"about": "about", "awesome": "awesome", "back": "back", "by": "by",
                 "configuration": "configuration", "equal": "equal", "fantastic": "fantastic", "good": "good",
                 "great": "great", "help": "help", "level": "level", "minus": "minus", "perfect": "perfect",
                 "plus": "plus", "quit": "quit", "super": "super", "welcome": "welcome", "outof": "out of",
                 "waytogo": "way to go"}
TEENS = ["ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
         "nineteen", "twenty"]


def gcompris_authors(folder):
    """{(subfolder, file): author and licence} from the voices' LICENSE list."""
    authors, section = {}, None
    path = os.path.join(folder, "LICENSE")
    if not os.path.exists(path):
        raise Failure("%s: missing (the voices' authors and licences)" % path)
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        lines = f.read().splitlines()
    for line in lines:
        line = line.strip().lstrip("\ufeff")
        m = re.match(r"^\./en/([a-z_]+):$", line)
        if m or line.startswith("./"):
            section = m.group(1) if m else None
            continue
        m = re.match(r"^(\S+\.ogg)\s+(.+)$", line)
        if section and m:
            authors[(section, m.group(1))] = m.group(2).strip()
    return authors


def gcompris_intros(root):
    """{activity: the text of its spoken introduction} from the activities' resource files, where
    each activity's description holds its introduction as an "intro:" line (often commented)."""
    intros = {}
    for path in sorted(glob.glob(os.path.join(root, "usr/share/gcompris-qt/rcc/*.rcc"))):
        with open(path, "rb") as f:
            data = f.read().decode("latin-1")
        m = re.search(r'^\s*(?://)?\s*intro:\s*(?:qsTr\()?"((?:[^"\\\n]|\\.)*)"', data, re.M)
        if m:
            intros[os.path.basename(path)[:-len(".rcc")]] = clean(m.group(1).encode("latin-1").decode("utf-8", "replace"))
    return intros


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def gcompris(folder, root):
    authors = gcompris_authors(folder)
    intros = gcompris_intros(root)
    for sub in GCOMPRIS_FOLDERS:
        for src in sorted(glob.glob(os.path.join(folder, "en", sub, "*.ogg"))):
            name = os.path.basename(src)[:-len(".ogg")]
            text = None
            if sub in ("words", "geography", "colors"):
                text = name.replace("-color", "").replace("_", " ")
            elif sub == "alphabet":
                m = re.match(r"^U00([0-9A-F]{2})$", name)
                if m and 0x61 <= int(m.group(1), 16) <= 0x7A:
                    text = chr(int(m.group(1), 16))
                elif m and 0x30 <= int(m.group(1), 16) <= 0x39:
                    text = DIGITS[int(m.group(1), 16) - 0x30]
                elif name.isdigit() and 10 <= int(name) <= 20:
                    text = TEENS[int(name) - 10]
            elif sub == "misc":
                text = GCOMPRIS_MISC.get(name)
            elif sub == "intro":
                text = intros.get(name)
            author = authors.get((sub, os.path.basename(src)), "")
            if text and author:
                yield src, text, "en", "gcompris-en-" + ("art4apps" if "art4apps" in author else
                                                         slug(re.split(r"\s*/|\s+\d{4}|\s+http", author)[0])), \
                    gcompris_licence(author)


def gcompris_licence(author):
    if "art4apps" in author:
        return "CC-BY-SA-3.0 (Art4Apps, GCompris voices)"
    return ("GPL-3+" if re.search(r"GPL\s*(V)?3", author) else "GPL") + " (GCompris voices)"


LJSPEECH = "tests/data/ljspeech"


def ljspeech_rows(text):
    """{clip: text} of an LJ Speech metadata list (ID|text|normalised text; the normalised text,
    with numbers and abbreviations spelled out, where there is one)."""
    texts = {}
    for line in text.splitlines():
        fields = line.strip().split("|")
        if len(fields) >= 2 and re.match(r"^LJ\d{3}-\d{4}$", fields[0]):
            texts[fields[0]] = clean(fields[2] if len(fields) > 2 and fields[2].strip() else fields[1])
    return texts


def ljspeech(path, cache):
    if os.path.exists(os.path.join(path, "metadata.csv")):
        folder = path
    else:
        folder = os.path.join(checkout(path, cache, "ljspeech", [LJSPEECH]), LJSPEECH)
    texts = {}
    if os.path.exists(os.path.join(path, "HEAD")):
        # A repository: the texts of every stored version of the list, oldest first.
        commits = run(["git", "--git-dir", path, "log", "--format=%H", "--", LJSPEECH + "/metadata.csv"]).split()
        for commit in reversed(commits):
            shown = subprocess.run(["git", "--git-dir", path, "show", "%s:%s/metadata.csv" % (commit, LJSPEECH)],
                                   capture_output=True, check=False)
            if shown.returncode == 0:
                texts.update(ljspeech_rows(shown.stdout.decode("utf-8", "replace")))
    if os.path.exists(os.path.join(folder, "metadata.csv")):
        with open(os.path.join(folder, "metadata.csv"), encoding="utf-8") as f:
            texts.update(ljspeech_rows(f.read()))
    for clip, text in sorted(texts.items()):
        src = os.path.join(folder, "wavs", clip + ".wav")
        if os.path.exists(src) and text:
            yield src, text, "en", "ljspeech"


LICENCES = {"ktuberling": "GPL-2+ (ktuberling-data)", "klettres": "GPL-2+ (klettres-data)",
            "fillets": "GPL-2+ (fillets-ng-data)", "fsdd": "CC-BY-SA-4.0 (Free Spoken Digit Dataset)",
            "ljspeech": "public domain (LJ Speech Dataset)"}


def pcm16_mono(path):
    """(rate, seconds) of a 16-bit mono PCM wave file, or None for anything else."""
    try:
        with wave.open(path, "rb") as w:
            if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getcomptype() != "NONE":
                return None
            return w.getframerate(), w.getnframes() / w.getframerate()
    except (wave.Error, EOFError, OSError, ZeroDivisionError):
        return None


def convert(job):
    src, dst = job
    if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        tmp = dst + ".part.wav"
        if src.endswith(".wav") and pcm16_mono(src):
            shutil.copyfile(src, tmp)
        else:
            run(["sox", "-V1", src, "-b", "16", "-c", "1", "-e", "signed-integer", tmp])
        os.replace(tmp, dst)
    info = pcm16_mono(dst)
    if info and not 8000 <= info[0] <= 48000:
        # A few recordings come at rates no corpus takes (klettres' Danish letters: 128 kHz).
        tmp = dst + ".part.wav"
        run(["sox", "-V1", src, "-b", "16", "-c", "1", "-e", "signed-integer", "-r",
             "48000" if info[0] > 48000 else "8000", tmp])
        os.replace(tmp, dst)
        info = pcm16_mono(dst)
    if not info:
        raise Failure("%s: not a 16-bit mono wave file after conversion" % dst)
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--cache")
    parser.add_argument("--fsdd")
    parser.add_argument("--gcompris")
    parser.add_argument("--ljspeech")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    cache = os.path.abspath(args.cache or os.path.join(out, "cache"))
    fsdd_path = os.path.abspath(args.fsdd) if args.fsdd else None
    if fsdd_path and not os.path.isdir(os.path.join(fsdd_path, "recordings")) and \
            not os.path.exists(os.path.join(fsdd_path, "HEAD")):
        raise Failure("%s: neither a folder with recordings/ nor a git repository" % fsdd_path)
    gcompris_path = os.path.abspath(args.gcompris) if args.gcompris else None
    if gcompris_path and not os.path.exists(os.path.join(gcompris_path, "LICENSE")) and \
            not os.path.exists(os.path.join(gcompris_path, "HEAD")):
        raise Failure("%s: neither a folder of GCompris' voices nor a git repository" % gcompris_path)
    lj_path = os.path.abspath(args.ljspeech) if args.ljspeech else None
    if lj_path and not os.path.exists(os.path.join(lj_path, "metadata.csv")) and \
            not os.path.exists(os.path.join(lj_path, "HEAD")):
        raise Failure("%s: neither a folder with metadata.csv nor a git repository" % lj_path)
    os.makedirs(out, exist_ok=True)
    root = unpack_packages(cache, PACKAGES + (GCOMPRIS_PACKAGES if gcompris_path else []))
    sources = [("ktuberling", ktuberling(root), root), ("klettres", klettres(root), root),
               ("fillets", fillets(root), root)]
    if fsdd_path:
        sources.append(("fsdd", fsdd(fsdd_path, cache), None))
    if gcompris_path:
        voices = checkout(gcompris_path, cache, "gcompris-voices", ["LICENSE"] + ["en/" + f for f in GCOMPRIS_FOLDERS])
        sources.append(("gcompris", gcompris(voices, root), voices))
    if lj_path:
        sources.append(("ljspeech", ljspeech(lj_path, cache), None))
    rows, jobs = [], []
    for source, clips, base in sources:
        for src, text, lang, speaker, *licence in clips:
            if not text or "\t" in text:
                continue
            rel = os.path.relpath(src, base) if base else os.path.basename(src)
            audio = os.path.join("audio", source, os.path.splitext(rel)[0] + ".wav")
            rows.append([audio, text, lang, speaker, licence[0] if licence else LICENCES[source], source])
            jobs.append((src, os.path.join(out, audio)))
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for row, (rate, seconds) in zip(rows, pool.map(convert, jobs)):
            row += [str(rate), "%.3f" % seconds]
    empty = [row[0] for row in rows if float(row[7]) <= 0]
    rows = [row for row in rows if float(row[7]) > 0]
    for audio in empty:
        print("fetch-real-speech: %s: no samples, left out" % audio, file=sys.stderr)
    fd, tmp = tempfile.mkstemp(dir=out, prefix=".real-speech.", suffix=".tsv")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(HEADER + "\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    os.replace(tmp, os.path.join(out, "real-speech.tsv"))
    totals = {}
    for row in rows:
        key = (row[5], row[2])
        count, seconds = totals.get(key, (0, 0.0))
        totals[key] = (count + 1, seconds + float(row[7]))
    for (source, lang), (count, seconds) in sorted(totals.items()):
        print("%s\t%s\t%d clips\t%.1f min" % (source, lang, count, seconds / 60))


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("fetch-real-speech: %s" % e, file=sys.stderr)
        sys.exit(1)
