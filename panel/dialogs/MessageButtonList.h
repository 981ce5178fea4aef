#pragma once
// One button row of a skinned message box, and the rows of the overwrite question.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace panel {

// The skin pieces of message-box buttons: the pictures that carry the words OK, No and
// Cancel, and the plain picture.
enum MessageButtonPicture : int { kPictureOk = 0, kPictureNo = 1, kPictureCancel = 2, kPicturePlain = 3 };

struct MSGBUTTONLIST {
    int32_t id = 0;        // the box's result when this button is chosen
    char name[64] = {};    // the button child's name (at most 9 significant characters)
    int32_t image = 0;     // a MessageButtonPicture; the face follows the button's word, not this
    int32_t isDefault = 0; // 1: Enter chooses this button
};

inline constexpr int kMaxMessageButtons = 5;

// The question asked before a copied file replaces one of the same name, when many files
// are copied at once: what each button answers, and its rows in order ("No" the default).
enum OverwriteAnswer : int { kOverwriteYes = 0, kOverwriteYesAll = 1, kOverwriteNo = 2, kOverwriteCancel = 3 };

inline std::vector<MSGBUTTONLIST> OverwriteQuestionButtons() {
    const struct {
        int id;
        const char* name;
        int image;
    } rows[] = {{kOverwriteYes, "Yes", kPictureOk},
                {kOverwriteYesAll, "Yes_All", kPictureNo},
                {kOverwriteNo, "No", kPictureCancel},
                {kOverwriteCancel, "Cancel", kPicturePlain}};
    std::vector<MSGBUTTONLIST> out;
    for (const auto& r : rows) {
        MSGBUTTONLIST b;
        b.id = r.id;
        std::snprintf(b.name, sizeof b.name, "%s", r.name);
        b.image = r.image;
        b.isDefault = r.id == kOverwriteNo ? 1 : 0;
        out.push_back(b);
    }
    return out;
}

}  // namespace panel
