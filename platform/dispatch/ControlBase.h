#pragma once
// The base of our controls: reference counting, the dispatch table with the stock
// properties BorderStyle, BackColor and ForeColor, property exchange with defaults and
// reset, events by identifier to advised sinks, the control's child window, and the rule
// that every call comes on the thread that created the control.
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchTable.h"
#include "platform/dispatch/Interfaces.h"
#include "platform/dispatch/PropExchange.h"

namespace platform::dispatch {

inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_BORDERSTYLE = -504;
inline constexpr DISPID DISPID_FORECOLOR = -513;

// A colour as a drawing colour: a system colour (high bit set, index in the low byte)
// through the window layer's GetSysColor, else the RGB value itself.
platform::win::COLORREF TranslateColor(OLE_COLOR color);

class ControlBase : public IControlObject {
public:
    // `table` lists the control's own members followed by StockMembers(); it must outlive
    // the control (controls keep one static table per class). `events`, when given, names
    // the control's events (kept as long as `table`); hosts find it as IEventNames.
    explicit ControlBase(const DispatchTable& table, const DispatchTable* events = nullptr);
    virtual ~ControlBase();
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;

    static std::vector<DispatchMember> StockMembers();

    HRESULT QueryInterface(const IID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetIDOfName(std::string_view name, DISPID* id) override;
    HRESULT Invoke(DISPID id, InvokeKind kind, std::span<const Variant> args, Variant* result,
                   unsigned* argError) override;
    HRESULT CreateControlWindow(platform::win::HWND parent, const platform::win::RECT& rect,
                                platform::win::HWND* out) override;
    platform::win::HWND ControlWindow() override { return hwnd_; }
    HRESULT InitNew() override;
    HRESULT Load(const PropertyBag& bag) override;
    HRESULT Save(PropertyBag* bag) override;
    HRESULT ResetState() override;
    HRESULT Advise(IEventSink* sink, uint32_t* cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;
    uint32_t MiscStatus() override { return 0; }

    const DispatchTable& table() const { return table_; }
    platform::win::HWND window() const { return hwnd_; }
    int16_t borderStyle() const { return borderStyle_; }
    OLE_COLOR backColor() const { return backColor_; }
    OLE_COLOR foreColor() const { return foreColor_; }
    bool modified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // Sends an event to every advised sink.
    void FireEvent(DISPID id, std::span<const Variant> args);
    bool OnCreatingThread() const { return std::this_thread::get_id() == thread_; }

protected:
    // A checked call of one of the control's own members, arguments converted.
    virtual HRESULT InvokeMember(const DispatchMember& member, InvokeKind kind, std::vector<Variant>& args,
                                 Variant* result) = 0;
    // The persisted set: the base exchanges the version and the stock properties.
    virtual void DoPropExchange(PropExchange& px);
    void ExchangeVersion(PropExchange& px, uint16_t major, uint16_t minor);
    void ExchangeStockProps(PropExchange& px);
    // Resets the persisted set to its defaults (the exchange in reset mode).
    virtual void OnResetState();
    // Draws the client area; the base fills it with the back colour.
    virtual void OnDraw(platform::win::HDC dc, const platform::win::RECT& bounds);
    virtual platform::win::LRESULT WindowProc(platform::win::HWND hwnd, platform::win::UINT msg,
                                              platform::win::WPARAM w, platform::win::LPARAM l);
    // The window class of the control's window (registered on first use).
    virtual const char* WindowClassName() const { return "QvControl"; }
    virtual void OnWindowCreated() {}

private:
    // The IEventNames face of the control; its reference count is the control's.
    class EventNames final : public IEventNames {
    public:
        explicit EventNames(ControlBase& owner) : owner_(owner) {}
        HRESULT QueryInterface(const IID& iid, void** out) override { return owner_.QueryInterface(iid, out); }
        uint32_t AddRef() override { return owner_.AddRef(); }
        uint32_t Release() override { return owner_.Release(); }
        HRESULT GetEventIdOfName(std::string_view name, DISPID* id) override;

    private:
        ControlBase& owner_;
    };

    static platform::win::LRESULT StaticWindowProc(platform::win::HWND hwnd, platform::win::UINT msg,
                                                   platform::win::WPARAM w, platform::win::LPARAM l);
    HRESULT InvokeStock(DISPID id, InvokeKind kind, std::vector<Variant>& args, Variant* result);

    const DispatchTable& table_;
    const DispatchTable* events_;
    EventNames eventNames_{*this};
    std::atomic<uint32_t> refs_{1};
    std::thread::id thread_ = std::this_thread::get_id();
    platform::win::HWND hwnd_ = nullptr;
    int16_t borderStyle_ = 0;
    OLE_COLOR backColor_ = 0;
    OLE_COLOR foreColor_ = 0;
    bool modified_ = false;
    std::map<uint32_t, IEventSink*> sinks_;
    uint32_t nextCookie_ = 1;
};

}  // namespace platform::dispatch
