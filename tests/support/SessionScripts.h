#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

// The session scripts of tests/data/sessions, in name order, beside each of
// which lie the log (.log) and the reports (.reports) the exact reference
// model computed for it.
inline std::filesystem::path sessionsDir() { return std::filesystem::path(TEST_DATA_DIR) / "sessions"; }

inline std::vector<std::filesystem::path> sessionScripts()
{
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(sessionsDir()))
        if (entry.path().extension() == ".script")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}
