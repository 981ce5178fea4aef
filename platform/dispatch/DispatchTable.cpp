/*
 * Builds two sorted indexes over the member list, one by identifier and one by ASCII-lowered name,
 * so that Find and IdOfName are binary searches. Prepare looks the member up with Find, checks the
 * call's kind and argument count, and converts each argument, handing back the converted list only
 * when every argument succeeds.
 */
#include "platform/dispatch/DispatchTable.h"

#include <algorithm>
#include <cctype>

#include "platform/dispatch/Interfaces.h"

namespace platform::dispatch {

namespace {

// Folds only ASCII letters; every other byte compares as it is.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Compares `a` (already lower case) with `b` folded to lower case.
int CompareFolded(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = Lower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // On an equal prefix the shorter name sorts first: "back" against "BackColor" gives -1, while
    // "backcolor" against "BackColor" gives 0.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

DispatchTable::DispatchTable(std::vector<DispatchMember> members) : members_(std::move(members)) {
    for (size_t i = 0; i < members_.size(); ++i) {
        byId_.push_back(i);
        std::string lower = members_[i].name;
        for (char& c : lower) c = Lower(c);
        byName_.emplace_back(std::move(lower), members_[i].id);
    }
    std::sort(byId_.begin(), byId_.end(), [&](size_t a, size_t b) { return members_[a].id < members_[b].id; });
    // Pairs sort by name and then by identifier, so when two members share a folded name the
    // lookup below finds the one with the smaller identifier.
    std::sort(byName_.begin(), byName_.end());
}

const DispatchMember* DispatchTable::Find(DISPID id) const {
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                               [&](size_t i, DISPID v) { return members_[i].id < v; });
    return it != byId_.end() && members_[*it].id == id ? &members_[*it] : nullptr;
}

HRESULT DispatchTable::IdOfName(std::string_view name, DISPID* id) const {
    if (!id) return E_POINTER;
    auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                               [](const std::pair<std::string, DISPID>& e, std::string_view n) {
                                   return CompareFolded(e.first, n) < 0;
                               });
    // lower_bound only finds the first entry not below the name; this equality test rejects a
    // neighbouring name that merely sorts next.
    if (it == byName_.end() || CompareFolded(it->first, name) != 0) return DISP_E_UNKNOWNNAME;
    *id = it->second;
    return S_OK;
}

HRESULT DispatchTable::Prepare(DISPID id, InvokeKind kind, std::span<const Variant> args,
                               std::vector<Variant>* converted, unsigned* argError) const {
    const DispatchMember* m = Find(id);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    std::vector<VarType> types;
    if (m->kind == MemberKind::Method) {
        if (kind != InvokeKind::Method) return DISP_E_MEMBERNOTFOUND;
        types = m->params;
    } else if (kind == InvokeKind::PropertyPut) {
        types = {m->type};
    } else if (kind != InvokeKind::PropertyGet && kind != InvokeKind::Method) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (args.size() != types.size()) return DISP_E_BADPARAMCOUNT;
    std::vector<Variant> out(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        // Arguments are converted into a separate vector, so a failure part way through leaves
        // *converted untouched.
        if (HRESULT hr = args[i].ChangeType(types[i], &out[i]); Failed(hr)) {
            if (argError) *argError = unsigned(i);
            return hr;
        }
    }
    if (converted) *converted = std::move(out);
    return S_OK;
}

}  // namespace platform::dispatch
