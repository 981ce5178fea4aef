/*
 * Tests the behaviour TestControl shares with every control: the stock colour and border
 * properties, saving to and loading from a PropertyBag, event delivery to advised sinks only, and
 * the refusal of calls made from a thread other than the one that created the control.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/dispatch/tests/TestControl.h"
#include "platform/win/Gdi.h"

namespace {

using namespace platform::dispatch;
using dispatchtest::TestControl;

// Counts references by hand and never deletes itself, so it can live on the stack; refs shows how
// many references the control holds.
class RecordingSink : public IEventSink {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IEventSink) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    void OnEvent(DISPID id, std::span<const Variant> args) override {
        // Each event is recorded as "id:first argument", for example "1:10".
        events.push_back(std::to_string(id) + ":" + (args.empty() ? "" : DisplayText(args[0])));
    }
    uint32_t refs = 1;
    std::vector<std::string> events;
};

TEST(ControlBase, StockPropertiesStartAsTheSystemColours) {
    auto* c = new TestControl;
    Variant v;
    ASSERT_EQ(c->Invoke(DISPID_BACKCOLOR, InvokeKind::PropertyGet, {}, &v, nullptr), S_OK);
    EXPECT_EQ(v, Variant::Color(platform::win::GetSysColor(platform::win::COLOR_WINDOW)));
    ASSERT_EQ(c->Invoke(DISPID_FORECOLOR, InvokeKind::PropertyGet, {}, &v, nullptr), S_OK);
    EXPECT_EQ(v, Variant::Color(platform::win::GetSysColor(platform::win::COLOR_WINDOWTEXT)));
    ASSERT_EQ(c->Invoke(DISPID_BORDERSTYLE, InvokeKind::PropertyGet, {}, &v, nullptr), S_OK);
    EXPECT_EQ(v, Variant::Short(0));
    // A system colour stays a system colour and draws as the layer's.
    ASSERT_EQ(c->Invoke(DISPID_BACKCOLOR, InvokeKind::PropertyPut, std::vector{Variant::Long(int32_t(0x8000000Fu))},
                        nullptr, nullptr),
              S_OK);
    EXPECT_EQ(c->backColor(), 0x8000000Fu);
    EXPECT_EQ(TranslateColor(c->backColor()), platform::win::GetSysColor(15));
    EXPECT_EQ(TranslateColor(0x00123456u), 0x00123456u);
    c->Release();
}

TEST(ControlBase, SavesInOrderLoadsWithDefaultsAndResets) {
    auto* c = new TestControl;
    PropertyBag saved;
    ASSERT_EQ(c->Save(&saved), S_OK);
    // Save writes every property in a fixed order, with _Version first.
    EXPECT_EQ(saved.names(), (std::vector<std::string>{"_Version", "BackColor", "ForeColor", "BorderStyle", "Count",
                                                       "Label", "Ratio", "Enabled"}));
    EXPECT_EQ(*saved.Read("_Version"), Variant::Long(0x10000));

    // Missing names and values that do not convert take the defaults; others convert.
    PropertyBag bag;
    // The lower-case "count" still matches, and its text converts to 31.
    bag.Write("count", Variant::String("31"));
    // Ratio keeps its default 0.5 because the text does not convert. Label, which is absent from
    // the bag, goes back to "hello" even though it was changed.
    bag.Write("Ratio", Variant::String("not a number"));
    bag.Write("BorderStyle", Variant::Long(1));
    c->label = "changed";
    ASSERT_EQ(c->Load(bag), S_OK);
    EXPECT_EQ(c->count, 31);
    EXPECT_EQ(c->label, "hello");
    EXPECT_EQ(c->ratio, 0.5f);
    EXPECT_EQ(c->borderStyle(), 1);

    // ResetState restores the defaults and marks the control modified.
    ASSERT_EQ(c->ResetState(), S_OK);
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->borderStyle(), 0);
    EXPECT_TRUE(c->modified());
    c->Release();
}

TEST(ControlBase, EventsReachAdvisedSinksOnly) {
    auto* c = new TestControl;
    RecordingSink sink;
    uint32_t cookie = 0;
    ASSERT_EQ(c->Advise(&sink, &cookie), S_OK);
    // Advise holds one reference on the sink, and Unadvise gives it back, so refs returns to 1.
    EXPECT_EQ(sink.refs, 2u);
    Variant r;
    // Method 5 with 3 raises event 1 carrying 7 + 3 = 10; the call after Unadvise raises nothing
    // the sink sees.
    ASSERT_EQ(c->Invoke(5, InvokeKind::Method, std::vector{Variant::Short(3)}, &r, nullptr), S_OK);
    ASSERT_EQ(c->Unadvise(cookie), S_OK);
    // A cookie that was already unadvised is an invalid argument.
    EXPECT_EQ(c->Unadvise(cookie), E_INVALIDARG);
    ASSERT_EQ(c->Invoke(5, InvokeKind::Method, std::vector{Variant::Short(1)}, &r, nullptr), S_OK);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"1:10"}));
    EXPECT_EQ(sink.refs, 1u);
    c->Release();
}

TEST(ControlBase, RefusesCallsFromAnotherThread) {
    auto* c = new TestControl;
    HRESULT get = S_OK, put = S_OK, save = S_OK;
    std::thread([&] {
        Variant v;
        get = c->Invoke(1, InvokeKind::PropertyGet, {}, &v, nullptr);
        put = c->Invoke(1, InvokeKind::PropertyPut, std::vector{Variant::Long(1)}, nullptr, nullptr);
        PropertyBag bag;
        save = c->Save(&bag);
    }).join();
    EXPECT_EQ(get, RPC_E_WRONG_THREAD);
    EXPECT_EQ(put, RPC_E_WRONG_THREAD);
    EXPECT_EQ(save, RPC_E_WRONG_THREAD);
    // The refused put leaves count at its default 7.
    EXPECT_EQ(c->count, 7);
    c->Release();
}

}  // namespace
