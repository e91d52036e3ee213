#pragma once

#include <QString>
#include <optional>
#include <vector>

// The edits of the log box that Undo and Redo take back and do again, as a
// text edit keeps them: a run of characters typed one after another is one
// step. An edit that removes more than removedLimit characters is not kept,
// and the steps before it go: keeping a whole log of a hundred thousand rays
// would cost more than a second copy of it.
class LogUndo {
public:
    // At UTF-16 offset `at`, `removed` gave way to `inserted`.
    struct Step {
        qsizetype at = 0;
        QString removed;
        QString inserted;
    };

    static constexpr qsizetype removedLimit = 1 << 20;

    void record(qsizetype at, QString removed, QString inserted);
    // An edit too large to keep.
    void forget();

    bool canUndo() const { return !done.empty(); }
    bool canRedo() const { return !undone.empty(); }
    // The step to reverse; it moves to the redo list.
    std::optional<Step> undo();
    std::optional<Step> redo();

private:
    std::vector<Step> done;
    std::vector<Step> undone;
};
