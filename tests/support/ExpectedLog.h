#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// An expected log from tests/data/, written by tests/reference/mirror_log.py
// (an exact-rational model of the arithmetic), without its final newline.
inline std::string readExpectedLog(const std::string& name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}
