// Every message box the programs show, drawn by the shipped control skin with the shipped
// message texts: each button's face as a person reads it (the labelled picture it shows,
// or the text written on the plain picture) against the answer a click on it gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "panel/dialogs/ContentMessageBox.h"
#include "panel/dialogs/ControlSkin.h"
#include "panel/dialogs/MessageBoxLayout.h"
#include "panel/dialogs/tests/SkinFixture.h"
#include "panel/draw/TextBlock.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// The labels the skin's description gives its button pictures (the plain one has none).
std::map<int, std::string> PictureLabels(const std::string& desc) {
    // Maps the description's piece names to the skin's piece ids; lines naming any other piece are
    // ignored.
    const std::map<std::string, int> pieces = {
        {"BTNOK", panel::kSkinBtnOk}, {"BTNNO", panel::kSkinBtnNo}, {"BTNCAN", panel::kSkinBtnCan}, {"BTN", panel::kSkinBtn}};
    std::map<int, std::string> labels;
    std::ifstream in(desc);
    // Only lines whose first word is "child" count, and the second word is the piece name. For
    // example, a line child BTNOK 1 2 "Go" maps kSkinBtnOk to Go.
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string child, name;
        words >> child >> name;
        auto piece = pieces.find(name);
        if (child != "child" || piece == pieces.end()) continue;
        const size_t open = line.find('"'), close = line.rfind('"');
        // The label is what lies between the first and last double quote. A line with no quote, or
        // with just one, gives an empty label, and a later line for the same piece replaces the
        // earlier one.
        labels[piece->second] = open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "";
    }
    return labels;
}

// Surface pixels hold red, green and blue in bits 16-23, 8-15 and 0-7. RGB repacks them as a
// COLORREF, dropping the top byte, so they compare directly with what GetPixel returns.
COLORREF ScreenColour(const Surface& s, int x, int y) {
    const uint32_t p = s.at(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class MessageBoxFaces : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        const char* source = std::getenv("QV_SOURCE_DIR");
        ASSERT_TRUE(source);
        sourceDir = source;
        for (const auto& e : std::filesystem::directory_iterator(sourceDir + "/data/skins"))
            std::filesystem::copy_file(e.path(), folder.file(e.path().filename().string()));
        const std::string dir = folder.path();
        ASSERT_TRUE(owner.Create(nullptr, 20, 20, WS_POPUP, dir.c_str(), "demo.cnt", dir.c_str(), "bmp", 0));
        ASSERT_TRUE(owner.LoadControlContent(dir.c_str(), "controls.cnt", dir.c_str(), "bmp", panel::kNoWindowRegion));
        owner.ShowContent(SW_SHOW);
        // The description is read from the source tree, while the pictures come from the copied
        // skin.
        labels = PictureLabels(sourceDir + "/data/skins/controls.desc");
        // All four button pieces need an entry, the plain one included, because ReadFace only
        // tries pieces found in labels.
        ASSERT_EQ(labels.size(), 4u);
        input::MouseMove(630, 470);  // no button is hovered
        wintest::Pump();
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        owner.Close();
        wintest::Pump();
        PanelTest::TearDown();
    }

    // What the face of `button` shows: the label of the skin picture it looks like most, or
    // the text written on it; both when both are there.
    std::string ReadFace(panel::CContentMessageBox& box, int button) {
        const panel::CNTCHILD* c = box.GetChild(button);
        if (!c || !c->hResp) return "(no button)";
        // The box is repainted synchronously first, so the composed screen shows its current face.
        RedrawWindow(box.DialogWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        auto screen = ComposeScreen(RGB(0, 0, 0));
        if (!screen) return "(no screen)";
        RECT r{};
        // The button's window rectangle, in screen coordinates, addresses the composed screen
        // directly.
        GetWindowRect(c->hResp, &r);
        HDC skin = CreateCompatibleDC(nullptr);
        // The skin's background bitmap is selected into a memory DC so GetPixel can read the
        // pieces' own pixels. The old object is restored before the DC is deleted.
        HGDIOBJ old = SelectObject(skin, owner.m_controlPreload->background);
        const panel::CControlPreload pieces{owner.m_controlPreload, owner.m_controlMapping};
        int best = -1;
        long bestDiffer = 0;
        // Every labelled piece of exactly the button's size is compared pixel by pixel, and the
        // one with the fewest differences wins. On a tie, the lower piece id stays, because the
        // map visits it first.
        for (const auto& [piece, label] : labels) {
            const RECT p = panel::SkinRect(&pieces, piece);
            if (p.width() != r.width() || p.height() != r.height()) continue;
            long differ = 0;
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x)
                    if (ScreenColour(*screen, r.left + x, r.top + y) != GetPixel(skin, p.left + x, p.top + y)) ++differ;
            if (best < 0 || differ < bestDiffer) best = piece, bestDiffer = differ;
        }
        SelectObject(skin, old);
        DeleteDC(skin);
        // With no piece of the button's size, there is nothing to compare against.
        if (best < 0) return "(no picture of its size)";
        const std::string picture = labels[best];
        const std::string text = c->text ? c->text->text : "";
        // If a button has text yet its pixels equal a piece exactly, the text cannot have been
        // drawn, so this is reported as a face of its own.
        if (!text.empty() && bestDiffer == 0) return "(text not drawn: " + text + ")";
        // The plain picture's label is empty, so a plain face reads as its text alone. A labelled
        // picture that also has text reads as the label under the text.
        if (picture.empty()) return text;
        if (text.empty()) return picture;
        return picture + " under " + text;
    }

    std::string sourceDir;
    std::map<int, std::string> labels;
    TracingPanel owner;
};

TEST_F(MessageBoxFaces, EveryButtonShowsWhatItAnswers) {
    // Answers are keyed by code: 1 OK, 2 Cancel, 6 Yes and 7 No, the same codes MessageBoxTest
    // expects.
    const std::map<int, std::string> typed = {{1, "OK"}, {2, "Cancel"}, {6, "Yes"}, {7, "No"}};
    const std::map<int, std::string> overwrite = {{panel::kOverwriteYes, "Yes"},
                                                  {panel::kOverwriteYesAll, "Yes to all"},
                                                  {panel::kOverwriteNo, "No"},
                                                  {panel::kOverwriteCancel, "Cancel"}};
    // Each box lists its rows, the word each answer stands for, and whether the shipped message
    // texts are loaded.
    const struct Box {
        const char* what;
        std::vector<panel::MSGBUTTONLIST> rows;
        std::map<int, std::string> meaning;
        bool shippedTexts;
    } boxes[] = {
        {"OK", panel::MessageButtonsForType(0), typed, true},
        {"OK, Cancel", panel::MessageButtonsForType(1), typed, true},
        {"Yes, No, Cancel", panel::MessageButtonsForType(3), typed, true},
        {"Yes, No (the exit question)", panel::MessageButtonsForType(4), typed, true},
        {"Yes, No without message texts", panel::MessageButtonsForType(4), typed, false},
        {"overwrite question", panel::OverwriteQuestionButtons(), overwrite, true},
    };
    for (const Box& b : boxes) {
        // Clearing the profile shows the same Yes/No rows with no shipped texts at all.
        if (b.shippedTexts) owner.SetMessageProfile((sourceDir + "/data/mainapp/qvzoui.ini").c_str(), "MessageBox");
        else owner.SetMessageProfile(nullptr, nullptr);
        // One modal box is shown per button. The responder reads that button's face and clicks it,
        // and the answer the click gives picks the word the face must show.
        for (const panel::MSGBUTTONLIST& row : b.rows) {
            const std::string name = row.name;
            SCOPED_TRACE(std::string(b.what) + ", button " + name);
            std::string face;
            // The lambda captures face and name by reference, which is fine because CntMessageBox
            // blocks until the responder has answered the box.
            SetDialogResponder([&](HWND dialog) {
                // The box object is recovered from the dialog window's GWLP_USERDATA slot.
                auto* box = dynamic_cast<panel::CContentMessageBox*>(
                    reinterpret_cast<panel::CContent*>(GetWindowLongPtr(dialog, GWLP_USERDATA)));
                ASSERT_TRUE(box);
                // Messages already queued for the new box are handled before its face is read.
                wintest::Pump();
                face = ReadFace(*box, box->GetChildByName(name.c_str()));
                Answer(dialog, name);
            });
            const int answer = owner.CntMessageBox("Replace the file?", "Question", b.rows.data(), int(b.rows.size()));
            const auto meant = b.meaning.find(answer);
            // An answer outside the box's meanings fails here, rather than being compared against
            // a missing word.
            ASSERT_NE(meant, b.meaning.end()) << "answer " << answer;
            EXPECT_EQ(face, meant->second);
        }
    }
}

TEST_F(MessageBoxFaces, TheBoxIsTitledByTheShippedTextsWhenTheCallerGivesNoCaption) {
    owner.SetMessageProfile((sourceDir + "/data/mainapp/qvzoui.ini").c_str(), "MessageBox");
    std::string title;
    SetDialogResponder([&](HWND dialog) {
        auto* box = dynamic_cast<panel::CContentMessageBox*>(
            reinterpret_cast<panel::CContent*>(GetWindowLongPtr(dialog, GWLP_USERDATA)));
        ASSERT_TRUE(box);
        // The title is read from the box's title text child while the box is still open.
        const panel::CNTCHILD* t = box->GetChild(box->TitleTextChild());
        if (t && t->text) title = t->text->text;
        EndDialog(dialog, 1);
    });
    // No caption is passed, so the title has to come from the MessageBox section of the shipped
    // profile.
    owner.CntMessageBox("Are you sure to exit Parlamo ?", nullptr, MB_YESNO);
    EXPECT_EQ(title, "Parlamo");
}

}  // namespace
}  // namespace paneltest
