/*
 * Keeps edits on two stacks. record pushes onto done and empties undone; undo and redo move a step
 * across and return a copy, which the caller has to apply to the text.
 */
#include "LogUndo.h"

#include <utility>

namespace {

bool typedCharacter(const LogUndo::Step& step)
{
    return step.removed.isEmpty() && step.inserted.size() == 1 && step.inserted.front() != u'\n';
}

}  // namespace

void LogUndo::record(qsizetype at, QString removed, QString inserted)
{
    undone.clear();
    Step step{at, std::move(removed), std::move(inserted)};
    // Typing "a" at 5 and "b" at 6 gives one step "ab" at 5, since 5 + 1 == 6.
    if (!done.empty() && typedCharacter(step) && done.back().removed.isEmpty()
        && done.back().at + done.back().inserted.size() == at) {
        done.back().inserted += step.inserted;
        return;
    }
    done.push_back(std::move(step));
}

void LogUndo::forget()
{
    done.clear();
    undone.clear();
}

std::optional<LogUndo::Step> LogUndo::undo()
{
    if (done.empty())
        return std::nullopt;
    undone.push_back(std::move(done.back()));
    done.pop_back();
    return undone.back();
}

std::optional<LogUndo::Step> LogUndo::redo()
{
    if (undone.empty())
        return std::nullopt;
    done.push_back(std::move(undone.back()));
    undone.pop_back();
    return done.back();
}
