/*
 * Rebuilds a phoneme list so that quiet spans read as silence. Each segment is cut into pieces
 * around the spans that overlap it, and pieces shorter than kMinSegmentMs are then folded into a
 * neighbour. The result is appended into a fresh list, which replaces the caller's list only if
 * every append returns 0. Spans and segments both run in time order, so the span cursor only moves
 * forward.
 */
#include "lipsync/segments/QuietSilence.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lipsync {

namespace {

constexpr const char* kSilence = "sil";

struct Piece {
    std::string name;
    int32_t start, end;
};

// Empty or backward pieces are dropped, and a silence that starts exactly where a silence ends
// extends it instead of adding a piece.
void Add(std::vector<Piece>& pieces, const std::string& name, int32_t start, int32_t end) {
    if (end <= start) return;
    if (name == kSilence && !pieces.empty() && pieces.back().name == kSilence && pieces.back().end == start)
        pieces.back().end = end;
    else
        pieces.push_back({name, start, end});
}

}  // namespace

void SilenceQuietSpans(std::span<const QuietSpan> spans, PhonemeSegmentList& segments) {
    if (spans.empty() || segments.GetCount() == 0) return;
    std::vector<Piece> cut;
    size_t first = 0;  // the first span that may still reach the current segment
    for (int32_t i = 0; i < segments.GetCount(); ++i) {
        const PhonemeSegment& s = segments.GetSegment(i);
        // Spans ending at or before this segment's start cannot reach it or any later segment, so
        // `first` only ever advances.
        int32_t at = s.GetStart();
        while (first < spans.size() && spans[first].end <= at) ++first;
        // Example: aa 0 300 with span 100..200 adds aa 0..100 and sil 100..200, moves `at` to 200,
        // and then the tail adds aa 200..300.
        for (size_t k = first; k < spans.size() && spans[k].start < s.GetEnd(); ++k) {
            Add(cut, s.GetName(), at, std::max(at, spans[k].start));
            const int32_t end = std::min(spans[k].end, s.GetEnd());
            Add(cut, kSilence, std::max(at, spans[k].start), end);
            at = std::max(at, end);
        }
        Add(cut, s.GetName(), at, s.GetEnd());
    }
    // Pieces too short for a segment join a neighbour; silences brought together merge.
    std::vector<Piece> pieces;
    for (const Piece& p : cut) {
        // A short piece is absorbed by extending the piece before it.
        if (p.end - p.start < kMinSegmentMs && !pieces.empty()) {
            pieces.back().end = p.end;
            continue;
        }
        // A kept piece can be short only when it was the first one, since every later short piece
        // was absorbed above; it then takes this piece's name and reaches to its end.
        if (!pieces.empty() && pieces.back().end - pieces.back().start < kMinSegmentMs) {
            Piece joined{p.name, pieces.back().start, p.end};  // the first piece, too short, joins this one
            pieces.pop_back();
            Add(pieces, joined.name, joined.start, joined.end);
            continue;
        }
        Add(pieces, p.name, p.start, p.end);
    }
    PhonemeSegmentList silenced;
    // If an append fails, the function returns early and the caller's list is left as it was.
    for (const Piece& p : pieces)
        if (silenced.Append(PhonemeSegment(p.name.c_str(), p.start, p.end)) != 0) return;  // the list stays as it was
    // The new list starts with the unaligned mark set, so the caller's mark is copied across.
    silenced.SetUnaligned(segments.IsUnaligned());
    segments = silenced;
}

}  // namespace lipsync
