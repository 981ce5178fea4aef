#pragma once
// How the page generation reaches the card page: its current inputs, the redraw of the
// background with the texts, and its message boxes.
#include "modules/card/page/CardPageInputs.h"

namespace card::page {

class CardPageSource {
public:
    virtual ~CardPageSource() = default;
    // Takes the edit boxes' texts and draws them into the background; false stops the
    // generation (the page has said why).
    virtual bool UpdateBackground() = 0;
    virtual CardPageInputs Inputs() const = 0;
    // Shows message `id` (CardMessage) to the user.
    virtual void Message(int id) = 0;
};

}  // namespace card::page
