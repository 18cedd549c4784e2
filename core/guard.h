#pragma once

#include <functional>
#include <utility>

namespace core {

// Runs one command. A failure it does not handle itself (a DataError above all) is shown in
// the error box; the command stops there and the program goes on. True when it ran to its end,
// for callers that must not go on after a failed step (closing a window with an unwritten row).
bool runCommand(const std::function<void()>& command);

// Wraps a handler for connect(): every signal-driven command goes through runCommand.
template <typename F> auto guarded(F handler) {
    return [handler = std::move(handler)](auto&&...) { runCommand(handler); };
}

} // namespace core
