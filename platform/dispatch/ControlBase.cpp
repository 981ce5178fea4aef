/*
 * Provides the shared body of a control: dispatch calls through a DispatchTable, three stock
 * properties kept here, persistence, event sinks and a window made on demand. Invoke checks the
 * calling thread and lets the table check and convert the arguments. It then sends the stock ids
 * to InvokeStock and every other id to InvokeMember. InitNew, Load, Save and ResetState each run
 * DoPropExchange in their own PropExchange mode and then set or clear the modified flag. The
 * window finds its object through GWLP_USERDATA, and either side clears that link before the other
 * goes away.
 */
#include "platform/dispatch/ControlBase.h"

#include "platform/diag/Diagnostics.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace platform::dispatch {

using namespace platform::win;

COLORREF TranslateColor(OLE_COLOR color) {
    // A set high bit means a system colour index in the low byte, so 0x80000005 becomes
    // GetSysColor(5); otherwise only the low 24 bits count, so 0x01FF0000 becomes 0x00FF0000.
    if (color & 0x80000000u) return GetSysColor(int(color & 0xFF));
    return color & 0x00FFFFFFu;
}

ControlBase::ControlBase(const DispatchTable& table, const DispatchTable* events) : table_(table), events_(events) {
    // The stock colours start as the container's ambient ones; our hosts have none, so
    // the system's window colours stand in.
    backColor_ = GetSysColor(COLOR_WINDOW);
    foreColor_ = GetSysColor(COLOR_WINDOWTEXT);
}

ControlBase::~ControlBase() {
    if (hwnd_ && IsWindow(hwnd_)) {
        // Cleared first so the window's last messages, WM_NCDESTROY included, no longer reach this
        // half-destroyed object.
        SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    for (auto& [cookie, sink] : sinks_) sink->Release();
}

std::vector<DispatchMember> ControlBase::StockMembers() {
    // These are the ids Invoke routes to InvokeStock instead of InvokeMember.
    return {
        {DISPID_BORDERSTYLE, "BorderStyle", MemberKind::Property, VarType::Short, {}},
        {DISPID_BACKCOLOR, "BackColor", MemberKind::Property, VarType::Color, {}},
        {DISPID_FORECOLOR, "ForeColor", MemberKind::Property, VarType::Color, {}},
    };
}

HRESULT ControlBase::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IControlObject) {
        *out = static_cast<IControlObject*>(this);
        AddRef();
        return S_OK;
    }
    // Only controls with an event table answer IEventNames, which is also what makes events_
    // non-null in GetEventIdOfName; the reference taken is the control's own.
    if (iid == IID_IEventNames && events_) {
        *out = static_cast<IEventNames*>(&eventNames_);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT ControlBase::EventNames::GetEventIdOfName(std::string_view name, DISPID* id) {
    if (!id) return E_POINTER;
    return owner_.events_->IdOfName(name, id);
}

uint32_t ControlBase::AddRef() { return ++refs_; }

uint32_t ControlBase::Release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT ControlBase::GetIDOfName(std::string_view name, DISPID* id) { return table_.IdOfName(name, id); }

HRESULT ControlBase::Invoke(DISPID id, InvokeKind kind, std::span<const Variant> args, Variant* result,
                            unsigned* argError) {
    if (!OnCreatingThread()) {
        platform::diag::Printf("control: call %d from a thread other than the one that created it refused\n", id);
        return RPC_E_WRONG_THREAD;
    }
    std::vector<Variant> converted;
    // Prepare must have turned away unknown ids and missing put arguments: Find's result is
    // dereferenced below, and InvokeStock reads args[0] on a put.
    if (HRESULT hr = table_.Prepare(id, kind, args, &converted, argError); Failed(hr)) return hr;
    Variant ignored;
    // Callers may pass no result; a get then writes into a local.
    Variant* out = result ? result : &ignored;
    if (id == DISPID_BORDERSTYLE || id == DISPID_BACKCOLOR || id == DISPID_FORECOLOR)
        return InvokeStock(id, kind, converted, out);
    return InvokeMember(*table_.Find(id), kind, converted, out);
}

HRESULT ControlBase::InvokeStock(DISPID id, InvokeKind kind, std::vector<Variant>& args, Variant* result) {
    bool put = kind == InvokeKind::PropertyPut;
    switch (id) {
    case DISPID_BORDERSTYLE:
        if (!put) {
            *result = Variant::Short(borderStyle_);
            return S_OK;
        }
        // Only 0 and 1 are accepted; 2 returns an error with the style unchanged and nothing
        // marked modified.
        if (args[0].shortValue() != 0 && args[0].shortValue() != 1) return CTL_E_INVALIDPROPERTYVALUE;
        borderStyle_ = args[0].shortValue();
        break;
    case DISPID_BACKCOLOR:
        if (!put) {
            *result = Variant::Color(backColor_);
            return S_OK;
        }
        backColor_ = args[0].colorValue();
        break;
    case DISPID_FORECOLOR:
        if (!put) {
            *result = Variant::Color(foreColor_);
            return S_OK;
        }
        foreColor_ = args[0].colorValue();
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // Only puts get here, since every get returned above.
    SetModifiedFlag();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
    return S_OK;
}

void ControlBase::ExchangeVersion(PropExchange& px, uint16_t major, uint16_t minor) {
    uint16_t ma = major, mi = minor;
    px.ExchangeVersion(ma, mi, major, minor);
}

void ControlBase::ExchangeStockProps(PropExchange& px) {
    px.ExchangeColor("BackColor", backColor_, GetSysColor(COLOR_WINDOW));
    px.ExchangeColor("ForeColor", foreColor_, GetSysColor(COLOR_WINDOWTEXT));
    px.Exchange("BorderStyle", borderStyle_, int16_t(0));
}

void ControlBase::DoPropExchange(PropExchange& px) {
    ExchangeVersion(px, 1, 0);
    ExchangeStockProps(px);
}

void ControlBase::OnResetState() {
    PropExchange px(PropExchange::Mode::Reset, nullptr);
    DoPropExchange(px);
}

HRESULT ControlBase::InitNew() {
    if (!OnCreatingThread()) return RPC_E_WRONG_THREAD;
    OnResetState();
    // A fresh control starts unmodified, while ResetState below marks the reset as a change and
    // repaints.
    SetModifiedFlag(false);
    return S_OK;
}

HRESULT ControlBase::Load(const PropertyBag& bag) {
    if (!OnCreatingThread()) return RPC_E_WRONG_THREAD;
    // PropExchange takes a non-const bag pointer in every mode, hence the cast.
    PropExchange px(PropExchange::Mode::Load, const_cast<PropertyBag*>(&bag));
    DoPropExchange(px);
    SetModifiedFlag(false);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
    return S_OK;
}

HRESULT ControlBase::Save(PropertyBag* bag) {
    if (!bag) return E_POINTER;
    if (!OnCreatingThread()) return RPC_E_WRONG_THREAD;
    PropExchange px(PropExchange::Mode::Save, bag);
    DoPropExchange(px);
    SetModifiedFlag(false);
    return S_OK;
}

HRESULT ControlBase::ResetState() {
    if (!OnCreatingThread()) return RPC_E_WRONG_THREAD;
    OnResetState();
    SetModifiedFlag();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
    return S_OK;
}

HRESULT ControlBase::Advise(IEventSink* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_POINTER;
    sink->AddRef();
    *cookie = nextCookie_++;
    sinks_[*cookie] = sink;
    return S_OK;
}

HRESULT ControlBase::Unadvise(uint32_t cookie) {
    auto it = sinks_.find(cookie);
    // An unknown or already removed cookie gives E_INVALIDARG and changes nothing.
    if (it == sinks_.end()) return E_INVALIDARG;
    it->second->Release();
    sinks_.erase(it);
    return S_OK;
}

void ControlBase::FireEvent(DISPID id, std::span<const Variant> args) {
    // A sink may unadvise while it is called: walk a copy.
    std::vector<IEventSink*> sinks;
    for (auto& [cookie, sink] : sinks_) {
        // The extra reference keeps each sink alive through its call even if it unadvises and the
        // map's reference goes.
        sink->AddRef();
        sinks.push_back(sink);
    }
    for (IEventSink* sink : sinks) {
        sink->OnEvent(id, args);
        sink->Release();
    }
}

HRESULT ControlBase::CreateControlWindow(HWND parent, const RECT& rect, HWND* out) {
    if (!OnCreatingThread()) return RPC_E_WRONG_THREAD;
    // The window is made once; later calls return it and ignore parent and rect.
    if (!hwnd_) {
        WNDCLASS wc;
        if (!GetClassInfo(nullptr, WindowClassName(), &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = &ControlBase::StaticWindowProc;
            wc.lpszClassName = WindowClassName();
            RegisterClass(wc);
        }
        // With no parent the window is a popup; this goes in as the create parameter for
        // StaticWindowProc to pick up.
        hwnd_ = CreateWindowEx(0, WindowClassName(), "", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, rect.left,
                               rect.top, rect.width(), rect.height(), parent, nullptr, nullptr, this);
        if (!hwnd_) return E_FAIL;
        OnWindowCreated();
    }
    if (out) *out = hwnd_;
    return S_OK;
}

LRESULT ControlBase::StaticWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // WM_NCCREATE carries the create parameter, so the object pointer is stored before the other
    // messages of creation are routed to it.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<ControlBase*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProc(hwnd, msg, w, l);
    if (msg == WM_NCDESTROY) {
        // This is the window's last message, and the link is cleared on both sides, so the
        // destructor later skips DestroyWindow for a window that is already gone.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProc(hwnd, msg, w, l);
    }
    return self->WindowProc(hwnd, msg, w, l);
}

LRESULT ControlBase::WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // The background is not erased, since the base OnDraw fills the whole client area itself.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        OnDraw(dc, client);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, w, l);
}

void ControlBase::OnDraw(HDC dc, const RECT& bounds) {
    HBRUSH brush = CreateSolidBrush(TranslateColor(backColor_));
    FillRect(dc, &bounds, brush);
    DeleteObject(brush);
}

}  // namespace platform::dispatch
