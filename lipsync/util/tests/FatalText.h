#pragma once
#include <gtest/gtest.h>

#include <string>

#include "lipsync/util/TError.h"

// The message of the fatal report that f raises (code 1), or a test failure.
template <class F>
std::string FatalText(F f) {
    try {
        f();
    } catch (const lipsync::TError& e) {
        EXPECT_EQ(e.Code(), 1);
        return e.Message();
    }
    ADD_FAILURE() << "no fatal report";
    return {};
}
