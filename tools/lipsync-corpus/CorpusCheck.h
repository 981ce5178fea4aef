#pragma once
#include <string>

namespace corpus {

// Reads a corpus folder and checks every item: the wave file (16-bit PCM mono at the
// row's rate, the row's length), contiguous labels over the whole file with phones of the
// engine's set, words inside the file. Prints hours per split and per voice. False on the
// first fault (printed).
bool CheckCorpus(const std::string& folder);

// Reads a real-speech list (real-speech.tsv) and checks every recording it names: a 16-bit
// mono PCM wave file beside the list at the row's rate and length. Prints clips and minutes
// per source and language, and the number of speakers. False on the first fault (printed).
bool CheckManifest(const std::string& path);

// Speaks `sentences` sentences with every voice, clean, and compares the labels with the
// audio: energy in frames labelled silence against frames labelled speech, and where the
// energy rises after each labelled silence-to-speech boundary. Prints a table.
bool MeasureTiming(int sentences, const std::string& phoneMapPath, const std::string& root);

}  // namespace corpus
