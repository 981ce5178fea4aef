/*
 * Holds the headless prompter and the slot for an installed one: ShowMessage prints caption and
 * text to the diagnostics, treating null as empty, ChooseCompression accepts the options
 * unchanged, and ChoiceMadeInAdvance leaves the question until after the frames.
 */
#include "exporters/avi/AviSinkPrompter.h"

#include <atomic>

#include "platform/diag/Diagnostics.h"
#include "platform/media/AviWriter.h"

CAviSinkPrompter::~CAviSinkPrompter() = default;

void CAviSinkPrompter::ShowMessage(void*, const char* text, const char* caption) {
    platform::diag::Printf("%s: %s\n", caption ? caption : "", text ? text : "");
}

bool CAviSinkPrompter::ChooseCompression(void*, AviSaveOptions&) { return true; }
bool CAviSinkPrompter::ChoiceMadeInAdvance(AviSaveOptions&) { return false; }

namespace {
std::atomic<CAviSinkPrompter*> g_prompter{nullptr};
}

void SetAviSinkPrompter(CAviSinkPrompter* prompter) { g_prompter = prompter; }

CAviSinkPrompter& GetAviSinkPrompter() {
    static CAviSinkPrompter headless;
    // An empty slot falls back to the function-static headless prompter, built on first use.
    CAviSinkPrompter* p = g_prompter;
    return p ? *p : headless;
}

void AviSinkSetRiffLimitForTesting(uint64_t bytes) { platform::media::SetAviRiffLimitForTesting(bytes); }
