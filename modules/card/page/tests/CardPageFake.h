/*
 * Test doubles for the card page generator: FakeCardPage hands out fixed inputs over a program
 * folder built by the fixture, and records messages and background redraws. CopyingExporter stands
 * in for the export control: it copies the filled page to the page path, or fails when told to.
 * Tests set the public fields (inputs, redrawWorks, answer, writePage, packAnswer, realCabinets)
 * before calling the generator and read the recorded ones after.
 */
#pragma once
// A card page for the tests: inputs over a program folder made by the fixture, messages
// recorded, and an export control that copies the filled page (or fails).
#include "../../settings/tests/CardFixture.h"

#include "modules/card/page/CardExporter.h"
#include "modules/card/page/CardPageSource.h"
#include "modules/card/settings/EffectList.h"

#include "exportcontrol/package/PackageMethods.h"

#include <string>
#include <vector>

namespace cardtest {

class FakeCardPage : public card::page::CardPageSource {
public:
    explicit FakeCardPage(const std::string& root) {
        MakeProgramFolder(root);
        // The template ends in a blank line after </html>, which a filled page must not keep;
        // %PYI, %LD and %PYO are the play button, loading picture and play-over placeholders.
        Put(root + "/card/cat1/sunny.htm",
            "<html><body background=\"%BG\" width=%CW height=%CH>%MID<img src=\"%PYI\"><img src=\"%LD\">"
            "<script>var o='%PYO';</script></body></html>\r\n\r\n");
        Put(root + "/bg.jpg", "JFIF background");
        in.programFolder = root;
        in.effectFolder = root + "/effect";
        in.contentPath = root + "/card/cat1/sunny.cnt";
        in.templatePath = root + "/card/cat1/sunny.htm";
        in.backgroundPath = root + "/bg.jpg";
        in.musicPath = root + "/music/tune1.mid";
        in.musicChosen = true;
        in.width = 320;
        in.height = 240;
        in.player.modelPath = root + "/tjm/people/a.tjm";
        in.player.scriptPath = root + "/tps/hello/a.tps";
    }
    void ChooseEffect(const std::string& effectFolder, size_t n) {
        const card::settings::EffectList list = card::settings::EffectList::Load(effectFolder, "");
        in.effect = list.records.at(n);
        // Record 0 of the list counts as no effect, so only a later record sets effectChosen.
        in.effectChosen = n > 0;
    }
    bool UpdateBackground() override {
        ++redraws;
        return redrawWorks;
    }
    card::page::CardPageInputs Inputs() const override { return in; }
    void Message(int id) override { messages.push_back(id); }

    card::page::CardPageInputs in;
    std::vector<int> messages;
    int redraws = 0;
    bool redrawWorks = true;
};

class CopyingExporter : public card::page::CardExporter {
public:
    bool ExportHtml(const card::page::CardPlayer& p, const std::string& filled, const std::string& page) override {
        player = p;
        filledText = Get(filled);
        // An empty pageText copies the filled page as it is; any other text replaces it.
        if (writePage) Put(page, pageText.empty() ? filledText : pageText);
        return answer;
    }
    bool PackCab(const std::string& source, const std::string& name, const std::string& cabinet) override {
        packed.push_back({source, name, cabinet});
        // Real cabinets return the packer's own answer; otherwise the cabinet holds "CAB:" and the
        // source's text, and packAnswer decides.
        if (realCabinets) return exportcontrol::PackCAB(source, name, cabinet);
        Put(cabinet, "CAB:" + Get(source));
        return packAnswer;
    }
    card::page::CardPlayer player;
    std::string filledText, pageText;
    bool answer = true, packAnswer = true, writePage = true, realCabinets = false;
    std::vector<std::vector<std::string>> packed;
};

}  // namespace cardtest
