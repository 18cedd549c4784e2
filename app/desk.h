#pragma once

// Start-up: creates the login window, the data module, the main window and the feature
// windows once each, hidden, in their fixed order, wires the main window's commands and
// installs the login context that lives in their controls.
namespace desk {

void createObjects();
void destroyObjects();

} // namespace desk
