/*
 * Turns words of languages other than English into engine phones through libespeak-ng: a language
 * code picks an espeak-ng voice, the library writes phoneme mnemonics for the word, and
 * MnemonicsToPhones maps each mnemonic through the phone table. An EspeakPronouncer holds a
 * reference to the table, so the table must outlive it. It remembers the last voice it set, so
 * consecutive words of one language skip the voice switch.
 */
#include "tools/lipsync-align/EspeakPronouncer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>

namespace align {

std::string EspeakVoiceOf(const std::string& language) {
    if (language == "nds") return "de";
    if (language == "wa") return "fr";
    std::string voice = language;
    for (char& c : voice) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return voice;
}

std::vector<std::string> MnemonicsToPhones(const std::string& mnemonics, const std::string& language,
                                           const corpus::PhoneTable& table) {
    std::string plain;  // language switches "(en)" left out
    for (size_t i = 0; i < mnemonics.size(); ++i) {
        // An unmatched '(' stays in the text as an ordinary character.
        if (mnemonics[i] == '(') {
            const size_t close = mnemonics.find(')', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        plain += mnemonics[i];
    }
    std::vector<std::string> phones;
    std::string name;
    auto flush = [&] {
        if (!name.empty())
            for (const std::string& p : table.Lookup(name, language))
                if (p != "sil") phones.push_back(p);
        name.clear();
    };
    for (char c : plain) {
        if (c == '|' || c == ' ' || c == '\n')
            flush();
        else
            name += c;
    }
    flush();
    return phones;
}

EspeakPronouncer::EspeakPronouncer(const corpus::PhoneTable& table) : table_(table) {}

bool EspeakPronouncer::Pronounce(const std::string& language, const std::string& word, std::vector<std::string>& phones,
                                 std::string* error) {
    // A function-local static, so the library starts on the first call only, and a failed start is
    // never retried within the process.
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    phones.clear();
    if (rate <= 0) {
        if (error) *error = "espeak-ng did not start";
        return false;
    }
    const std::string voice = EspeakVoiceOf(language);
    if (voice != voice_) {
        if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
            if (error) *error = "espeak-ng has no voice " + voice;
            // Cleared so the next call tries to set a voice again instead of trusting the failed
            // one.
            voice_.clear();
            return false;
        }
        voice_ = voice;
    }
    std::string mnemonics;
    const void* text = word.c_str();
    while (text) {
        // Each call gives the phonemes of one clause, with '|' between phonemes, and moves text
        // on, leaving it null after the last clause; the appended blank keeps clauses apart for
        // the split below.
        const char* part = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, '|' << 8);
        if (!part) break;
        mnemonics += std::string(part) + " ";
    }
    phones = MnemonicsToPhones(mnemonics, language, table_);
    // A word that maps to nothing, for instance one made only of pauses, is treated as a failure.
    if (phones.empty()) {
        if (error) *error = "espeak-ng gave no phones for \"" + word + "\"";
        return false;
    }
    return true;
}

}  // namespace align
