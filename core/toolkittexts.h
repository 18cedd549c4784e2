#pragma once

namespace core {

// The toolkit's own dialogs (save file, print) speak Indonesian like the rest of the program;
// the Yes/No confirmations keep "Yes" and "No". Called once the application object exists.
void installToolkitTexts();

} // namespace core
