#pragma once

// The progress object the movie layer reports its percent to; an answer of 0 stops it.
class CQvProgress {
public:
    virtual ~CQvProgress() = default;
    virtual int Progress(int /*percent*/) { return 1; }
};
