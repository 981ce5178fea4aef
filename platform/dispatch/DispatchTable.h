#pragma once
// A dispatch table: every member of a dispatch interface with its identifier, name, kind,
// type and argument types. It finds names without regard to case and checks a call
// (kind, count, argument types) before anything is changed.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/HResult.h"
#include "platform/dispatch/Variant.h"

namespace platform::dispatch {

enum class InvokeKind : uint16_t;

enum class MemberKind { Property, Method };

struct DispatchMember {
    DISPID id = 0;
    std::string name;
    MemberKind kind = MemberKind::Property;
    VarType type = VarType::Empty;  // the property's type, or the method's result (Empty: none)
    std::vector<VarType> params;    // methods only
};

class DispatchTable {
public:
    explicit DispatchTable(std::vector<DispatchMember> members);

    const std::vector<DispatchMember>& members() const { return members_; }
    const DispatchMember* Find(DISPID id) const;
    // DISP_E_UNKNOWNNAME when no member has that name.
    HRESULT IdOfName(std::string_view name, DISPID* id) const;

    // Checks a call and converts its arguments to the member's types: DISP_E_MEMBERNOTFOUND
    // for an unknown identifier or a kind the member does not have (a put on a method),
    // DISP_E_BADPARAMCOUNT for a wrong count, the conversion's code for an argument that
    // does not convert (its index in `argError`). A put takes one value.
    HRESULT Prepare(DISPID id, InvokeKind kind, std::span<const Variant> args, std::vector<Variant>* converted,
                    unsigned* argError) const;

private:
    std::vector<DispatchMember> members_;
    // Indexes into members_ sorted by identifier and by lower-case name.
    std::vector<size_t> byId_;
    std::vector<std::pair<std::string, DISPID>> byName_;
};

}  // namespace platform::dispatch
