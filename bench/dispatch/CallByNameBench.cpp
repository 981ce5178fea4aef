// Calls on the export control by name, as hosts and qvdispatch make them: the name looked
// up without regard to case, the arguments checked and converted, the member run.
#include <benchmark/benchmark.h>

#include "exportcontrol/control/QvPackCtrl.h"

namespace {

using namespace platform::dispatch;

// Owns one export control created with new, and gives it up through Release on destruction, so
// each benchmark works on a fresh control.
struct Control {
    Control() : c(new exportcontrol::CQvPackCtrl) {}
    ~Control() { c->Release(); }
    exportcontrol::CQvPackCtrl* c;
};

// Each iteration does both the name lookup and Invoke, so the time covers lookup, argument
// checking and conversion, and the member itself. The same argument vector is reused, and each
// iteration gets a fresh result Variant.
void CallByName(benchmark::State& state, const char* name, InvokeKind kind, std::vector<Variant> args) {
    Control k;
    for (auto _ : state) {
        DISPID id = 0;
        k.c->GetIDOfName(name, &id);
        Variant result;
        HRESULT hr = k.c->Invoke(id, kind, args, &result, nullptr);
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(result);
    }
}

// Lookup alone, as the baseline to subtract from the call benchmarks.
void BM_LookUpName(benchmark::State& state) {
    Control k;
    for (auto _ : state) {
        DISPID id = 0;
        benchmark::DoNotOptimize(k.c->GetIDOfName("fpTranslateY", &id));
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_LookUpName);

void BM_GetLongByName(benchmark::State& state) { CallByName(state, "SizeW", InvokeKind::PropertyGet, {}); }
BENCHMARK(BM_GetLongByName);

void BM_GetStringByName(benchmark::State& state) { CallByName(state, "FontName", InvokeKind::PropertyGet, {}); }
BENCHMARK(BM_GetStringByName);

void BM_PutTextAsLongByName(benchmark::State& state) {
    // A string put into a long property, so the string-to-number conversion is part of the cost.
    CallByName(state, "SizeW", InvokeKind::PropertyPut, {Variant::String("320")});
}
BENCHMARK(BM_PutTextAsLongByName);

void BM_CallMethodByName(benchmark::State& state) {
    CallByName(state, "GetLastErrorCode", InvokeKind::Method, {});
}
BENCHMARK(BM_CallMethodByName);

void BM_CallThreeArgumentMethodByName(benchmark::State& state) {
    CallByName(state, "PackCAB", InvokeKind::Method,
               {Variant::String("a.tjm"), Variant::String("a.tjm"), Variant::String("a.cab")});
}
BENCHMARK(BM_CallThreeArgumentMethodByName);

}  // namespace
