#!/usr/bin/env python3
"""Makes a small corpus of real recorded speech from Debian packages, in the corpus format
lipsync-eval reads (items.tsv, ID.wav, ID.lab, ID.words). The reference labels come from
pocketsphinx (Debian's pocketsphinx with its US English model): a forced alignment against
the known text, once with the words and once with every phone as a word of its own.
They are another recogniser's alignment, not hand labels.

  python3 tools/lipsync-eval/real-speech-corpus.py OUT
  python3 tools/lipsync-eval/real-speech-corpus.py OUT --list REAL-SPEECH.TSV --speakers S1,S2 [--per-speaker N]
                                                   [--per-text N] [--strict | --known-words]

Sources: alsa-utils' spoken channel names (/usr/share/sounds/alsa), pocketsphinx-testdata's
LibriVox sentences and card names (/usr/share/pocketsphinx/test/data). With --list, instead the
English clips of the named speakers of a real-speech list (fetch-real-speech.py), at most N per
speaker in list order (default all; --per-text: at most N of one text by one speaker, so that a
speaker of ten digits does not bring 500 clips): the held-out speakers of training, measured the
same way. --strict leaves out, and counts, every clip with a word the dictionary does not know
(the aligner would skip it and stretch the others over its sound) or an aligned phone longer than
MAX_PHONE seconds (a text that is not what the recording says) or whose word and phone
alignments disagree (a word's ends more than WORD_SLACK seconds apart, or a pause inside a word:
pocketsphinx puts silence inside a word it cannot match), and aligns each recording as one
utterance with a wider search: pocketsphinx otherwise cuts a sentence at its pauses and finds no
alignment for any part.
--known-words leaves out the clips with a word the dictionary does not know or a phone over
MAX_PHONE seconds and aligns the others as one utterance with the wider search, without the
agreement check (long sentences rarely pass it), for held-out sentences that start with speech at
once (pocketsphinx's voice detection misses their first words); there the phone alignment may also
put a pause between two words, as the word alignment does: without one, the phones either side of
a pause stretch over it."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

MAX_PHONE = 0.4
# How far the word and the phone alignments of one recording may disagree on a word's ends, and
# the longest pause the phone alignment may put inside a word.
WORD_SLACK = 0.05

MODEL = "/usr/share/pocketsphinx/model/en-us"
TEST = "/usr/share/pocketsphinx/test/data"
ALSA = "/usr/share/sounds/alsa"


def sources():
    for name in ["Front_Center", "Front_Left", "Front_Right", "Rear_Center", "Rear_Left", "Rear_Right",
                 "Side_Left", "Side_Right"]:
        yield "alsa-" + name, os.path.join(ALSA, name + ".wav"), name.replace("_", " ").lower()
    for line in open(os.path.join(TEST, "librivox/transcription")):
        m = re.match(r"<s> (.*) </s> \((.*)\)", line.strip())
        if m:
            yield "librivox-" + m.group(2)[-4:], os.path.join(TEST, "librivox", m.group(2) + ".wav"), m.group(1)
    for line in open(os.path.join(TEST, "cards/cards.transcription")):
        m = re.match(r"<s> (.*?)\s*</s> \((.*)\)", line.strip())
        if m:
            yield "cards-" + m.group(2), os.path.join(TEST, "cards", m.group(2) + ".wav"), m.group(1)


def listed(path, speakers, per_speaker, per_text=0):
    """(id, audio, text, speaker) of the list's English clips by the given speakers."""
    folder, taken, said = os.path.dirname(path), {}, {}
    with open(path, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        col = {name: header.index(name) for name in ("audio", "text", "language", "speaker")}
        for line in f:
            row = line.rstrip("\n").split("\t")
            if len(row) < len(header):
                sys.exit("real-speech-corpus.py: %s: a row with %d fields, expected %d" % (path, len(row), len(header)))
            speaker = row[col["speaker"]]
            if speaker not in speakers or not row[col["language"]].startswith("en"):
                continue
            if per_text and said.get((speaker, row[col["text"]]), 0) >= per_text:
                continue
            if per_speaker and taken.get(speaker, 0) >= per_speaker:
                continue
            said[(speaker, row[col["text"]])] = said.get((speaker, row[col["text"]]), 0) + 1
            taken[speaker] = taken.get(speaker, 0) + 1
            audio = row[col["audio"]]
            ident = re.sub(r"[^A-Za-z0-9.-]", "_", os.path.splitext(audio)[0])
            text = re.sub(r"[^a-z' ]", " ", row[col["text"]].lower())
            yield ident, os.path.join(folder, audio), text, speaker


def lexicon():
    words = {}
    for line in open(os.path.join(MODEL, "cmudict-en-us.dict")):
        f = line.split()
        if f and "(" not in f[0]:
            words.setdefault(f[0], f[1:])
    return words


# One utterance however long its pauses, and beams wide enough for a sentence of ten seconds.
WHOLE_RECORDING = ["-remove_silence", "no", "-beam", "1e-100", "-wbeam", "1e-80", "-pbeam", "1e-100"]


def align(wav, tokens, dictionary, work, options=()):
    """Forced alignment of wav against the token sequence: (start, end, token) for each."""
    gram = os.path.join(work, "g.gram")
    with open(gram, "w") as g:
        g.write("#JSGF V1.0;\ngrammar g;\npublic <s> = %s ;\n" % " ".join(tokens))
    out = subprocess.run(["pocketsphinx_continuous", "-infile", wav, "-hmm", os.path.join(MODEL, "en-us"),
                          "-dict", dictionary, "-jsgf", gram, "-time", "yes", "-logfn", os.devnull] + list(options),
                         capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        f = line.split()
        if len(f) == 4 and re.match(r"^[0-9.]+$", f[1]):
            result.append((float(f[1]), float(f[2]) + 0.01, re.sub(r"\(\d+\)$", "", f[0])))
    return result


# The phone alignment's optional pause between words (a word of the phone dictionary).
PAUSE = "ph_pause"


def phone_sequence(text_words, words, pauses):
    """The grammar's tokens for a phone alignment: every phone of every word, with an optional pause
    between two words when pauses is set."""
    tokens = []
    for k, word in enumerate(text_words):
        if pauses and k:
            tokens.append("[ %s ]" % PAUSE)
        tokens += ["ph_" + p.lower() for p in words[word]]
    return tokens


def disagree(word_times, phone_times, pronunciations):
    """True when the phone alignment does not fit the word alignment: phones are grouped into
    words by their pronunciations, and each group must span its word and have no pause inside."""
    if len(word_times) != len(pronunciations) or len(phone_times) != sum(len(p) for p in pronunciations):
        return True
    i = 0
    for (start, stop, _), pron in zip(word_times, pronunciations):
        group = phone_times[i:i + len(pron)]
        i += len(pron)
        if abs(group[0][0] - start) > WORD_SLACK or abs(group[-1][1] - stop) > WORD_SLACK:
            return True
        if any(b[0] - a[1] > WORD_SLACK for a, b in zip(group, group[1:])):
            return True
    return False


def labels(items, end):
    """Contiguous labels covering 0..end: gaps and fillers become silence."""
    out, t = [], 0.0
    for start, stop, name in items:
        if start > t + 1e-6:
            out.append((t, start, "sil"))
        out.append((max(start, t), stop, name))
        t = stop
    if end > t + 1e-6:
        out.append((t, end, "sil"))
    merged = []
    for a, b, n in out:
        if merged and merged[-1][2] == n == "sil":
            merged[-1] = (merged[-1][0], b, n)
        elif b > a:
            merged.append((a, b, n))
    return merged


def main():
    parser = argparse.ArgumentParser(description="Real speech with pocketsphinx labels, as a corpus for lipsync-eval.")
    parser.add_argument("out")
    parser.add_argument("--list")
    parser.add_argument("--speakers", default="")
    parser.add_argument("--per-speaker", type=int, default=0)
    parser.add_argument("--per-text", type=int, default=0)
    checks = parser.add_mutually_exclusive_group()
    checks.add_argument("--strict", action="store_true")
    checks.add_argument("--known-words", action="store_true")
    args = parser.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    if args.list:
        clips = list(listed(args.list, set(filter(None, args.speakers.split(","))), args.per_speaker,
                            args.per_text))
    else:
        clips = [(ident, src, text, ident.split("-")[0]) for ident, src, text in sources()]
    words = lexicon()
    rows = ["id\tengine\tvoice\trate\tsplit\tseconds"]
    dropped = {"no alignment": 0, "unknown word": 0, "phone over %.1f s" % MAX_PHONE: 0,
               "word and phone alignments disagree": 0}
    with tempfile.TemporaryDirectory() as work:
        phone_dict = os.path.join(work, "phones.dict")
        phones = sorted({p for pron in words.values() for p in pron})
        with open(phone_dict, "w") as d:
            for p in phones:
                d.write("ph_%s %s\n" % (p.lower(), p))
            if args.known_words:
                d.write("%s SIL\n" % PAUSE)
        for ident, src, text, voice in clips:
            wav = os.path.join(out, ident + ".wav")
            # 16-bit mono at the source's rate (sox only copies; the engine resamples).
            subprocess.run(["sox", src, "-b", "16", "-c", "1", wav], check=True)
            seconds = float(subprocess.run(["soxi", "-D", wav], capture_output=True, text=True).stdout)
            rate = int(subprocess.run(["soxi", "-r", wav], capture_output=True, text=True).stdout)
            text_words = [w for w in text.split() if w in words]
            if (args.strict or args.known_words) and len(text_words) != len(text.split()):
                print("real-speech-corpus.py: %s: a word not in the dictionary (left out)" % src, file=sys.stderr)
                dropped["unknown word"] += 1
                os.remove(wav)
                continue
            ps_wav = os.path.join(work, "16k.wav")
            # No dither: it is random, and the alignment of one recording must come out the same
            # every time.
            subprocess.run(["sox", "-D", wav, "-r", "16000", ps_wav], check=True)
            try:
                options = WHOLE_RECORDING if args.strict or args.known_words else []
                word_times = [w for w in align(ps_wav, text_words, os.path.join(MODEL, "cmudict-en-us.dict"), work,
                                               options)
                              if not w[2].startswith("<") and not w[2].startswith("[")]
                sequence = phone_sequence(text_words, words, pauses=args.known_words)
                phone_times = [(a, b, n[3:]) for a, b, n in align(ps_wav, sequence, phone_dict, work, options)
                               if n.startswith("ph_") and n != PAUSE]
            except subprocess.CalledProcessError:
                word_times = []
            if not text_words or not word_times:
                print("real-speech-corpus.py: %s: no alignment (left out)" % src, file=sys.stderr)
                dropped["no alignment"] += 1
                os.remove(wav)
                continue
            if (args.strict or args.known_words) and any(b - a > MAX_PHONE for a, b, _ in phone_times):
                print("real-speech-corpus.py: %s: a phone over %.1f s (left out)" % (src, MAX_PHONE), file=sys.stderr)
                dropped["phone over %.1f s" % MAX_PHONE] += 1
                os.remove(wav)
                continue
            if args.strict and disagree(word_times, phone_times, [words[w] for w in text_words]):
                print("real-speech-corpus.py: %s: word and phone alignments disagree (left out)" % src, file=sys.stderr)
                dropped["word and phone alignments disagree"] += 1
                os.remove(wav)
                continue
            with open(os.path.join(out, ident + ".lab"), "w") as f:
                for a, b, n in labels(phone_times, seconds):
                    f.write("%.3f\t%.3f\t%s\n" % (a, b, n))
            with open(os.path.join(out, ident + ".words"), "w") as f:
                for a, b, n in word_times:
                    f.write("%.3f\t%.3f\t%s\n" % (a, b, n))
            rows.append("%s\treal\t%s\t%d\ttest\t%.3f" % (ident, voice, rate, seconds))
    with open(os.path.join(out, "items.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")
    if args.strict or args.known_words:
        print("real-speech-corpus.py: kept %d clips; left out %s" % (
            len(rows) - 1, ", ".join("%d (%s)" % (n, why) for why, n in dropped.items())), file=sys.stderr)


if __name__ == "__main__":
    main()
