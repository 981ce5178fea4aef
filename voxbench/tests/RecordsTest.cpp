// The exported classes as hosts see them: the virtual slots in their order, the defaults,
// and a new editor's state before and after ApplyWindow(nullptr).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "voxbench/WaveEditor.h"

namespace {

// The vtable slot of a virtual member (Itanium ABI: the pointer holds 1 + byte offset).
template <typename M>
size_t Slot(M member) {
    struct Raw {
        uintptr_t ptr, adj;
    } raw;
    static_assert(sizeof(M) == sizeof(Raw));
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.ptr - 1) / sizeof(void*);
}

TEST(VoxBenchRecords, NotifySlotsInOrder) {
    EXPECT_EQ(0u, Slot(&CWaveNotify::RequireEdit));
    EXPECT_EQ(1u, Slot(&CWaveNotify::RequireSave));
    EXPECT_EQ(2u, Slot(&CWaveNotify::WordPosition));
    EXPECT_EQ(3u, Slot(&CWaveNotify::AudioStart));
    EXPECT_EQ(4u, Slot(&CWaveNotify::AudioStop));
    EXPECT_EQ(5u, Slot(&CWaveNotify::Visual));
    EXPECT_EQ(6u, Slot(&CWaveNotify::UpdateStatus));
    EXPECT_EQ(7u, Slot(&CWaveNotify::Action));
    // The editor overrides slot 2 and adds nothing before the notifications.
    EXPECT_EQ(2u, Slot(static_cast<void (CWaveEditor::*)(unsigned long)>(&CWaveEditor::WordPosition)));
}

TEST(VoxBenchRecords, RecordHookSlotsInOrderAfterTheDestructor) {
    // The destructor takes the first entries (two in this ABI); the operations follow.
    const size_t first = Slot(&CWaveRecordHook::OnInit);
    EXPECT_EQ(2u, first);
    EXPECT_EQ(first + 1, Slot(&CWaveRecordHook::OnStartRecord));
    EXPECT_EQ(first + 2, Slot(&CWaveRecordHook::OnPauseRecord));
    EXPECT_EQ(first + 3, Slot(&CWaveRecordHook::OnResumeRecord));
    EXPECT_EQ(first + 4, Slot(&CWaveRecordHook::OnStopRecord));
    EXPECT_EQ(first + 5, Slot(&CWaveRecordHook::OnStartPlay));
    EXPECT_EQ(first + 6, Slot(&CWaveRecordHook::OnStopPlay));
    EXPECT_EQ(first + 7, Slot(&CWaveRecordHook::OnUpdateTimeStamp));
    EXPECT_EQ(first + 8, Slot(&CWaveRecordHook::OnCancelRec));
    EXPECT_EQ(first + 9, Slot(&CWaveRecordHook::OnApplyRec));
    EXPECT_EQ(first + 10, Slot(&CWaveRecordHook::OnDestroy));
}

TEST(VoxBenchRecords, DefaultsDoNotVeto) {
    CWaveRecordHook hook;
    EXPECT_EQ(1, hook.OnCancelRec());
    EXPECT_EQ(1, hook.OnApplyRec());
    CWaveEditor editor;
    YKEDITINFO info{};
    EXPECT_EQ(0, editor.RequireEdit(&info));
    EXPECT_EQ(0, editor.RequireSave());
}

TEST(VoxBenchRecords, ANewEditorAndTheHeadlessOne) {
    CWaveEditor editor;
    EXPECT_EQ(0x9C, editor.GetStyle());
    EXPECT_EQ(0, editor.IsInit());
    EXPECT_EQ(nullptr, editor.ApplyWindow(nullptr));
    EXPECT_EQ(1, editor.IsInit());
    EXPECT_EQ(0, editor.GetTotalTime());
    EXPECT_EQ(0, editor.IsWaveData());
    EXPECT_EQ(0, editor.IsChanged());
    EXPECT_DOUBLE_EQ(0.0, editor.DataToTime(100));
    EXPECT_EQ(1, editor.PlayAll(0)) << "a headless run";
}

}  // namespace
