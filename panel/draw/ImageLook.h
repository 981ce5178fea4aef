#pragma once
// What an image window shows when it is painted.

namespace panel {

struct ImageLook {
    enum Kind {
        Nothing,             // no cell: the background shows through, or the window hides
        Cell,                // `cell` of the face strip
        ResponseBackground,  // the background under the response rectangle
        Keep,                // no drawing at all: the window keeps its content
    };
    Kind kind = Nothing;
    int cell = -1;
};

}  // namespace panel
