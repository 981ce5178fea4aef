#pragma once
// Labels written as "name start end; ..." with times in milliseconds, for the trainer's tables.
#include <sstream>
#include <string>
#include <vector>

#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {

inline std::vector<TimedLabel> Labels(const std::string& text) {
    std::vector<TimedLabel> out;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ';')) {
        std::istringstream one(part);
        TimedLabel l;
        double start = 0, end = 0;
        one >> l.label >> start >> end;
        l.start = start / 1000.0, l.end = end / 1000.0;
        out.push_back(l);
    }
    return out;
}

}  // namespace lipsync::training
