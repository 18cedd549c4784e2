#pragma once

#include <functional>
#include <utility>

namespace core {

// Runs one command. A failure it does not handle itself (a DataError above all) is shown in
// the error box; the command stops there and the program goes on. True when it ran to its end,
// for callers that must not go on after a failed step (closing a window with an unwritten row).
bool runCommand(const std::function<void()>& command);

// Said by the data layer when the server has committed what the running command asked it to
// save. A failure after that (a reading lost with the link) is shown as coming after the save:
// a saved command never reads as a failed one, and the user does not do it again.
void commandSaved();

// Held by a command that must run to its end while it lets the window show its progress (the
// interest application writes inside one open transaction): as long as it lives, no other
// command starts, whichever window or timer asks.
class ExclusiveCommand {
  public:
    ExclusiveCommand();
    ~ExclusiveCommand();
    ExclusiveCommand(const ExclusiveCommand&) = delete;
    ExclusiveCommand& operator=(const ExclusiveCommand&) = delete;
    static bool running();
};

// Wraps a handler for connect(): every signal-driven command goes through runCommand.
template <typename F> auto guarded(F handler) {
    return [handler = std::move(handler)](auto&&...) { runCommand(handler); };
}

} // namespace core
