#pragma once

#include <QString>

// Every box the program shows goes through here, so tests can script the answers and read
// what a user would have seen.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Plain message: caption "Tabungan", one OK button.
    virtual void message(const QString& text) = 0;
    // Yes/No confirmation, No the default button; true only for Yes.
    virtual bool confirm(const QString& text) = 0;
    // Error box captioned "Tabungan"; the text arrives with its full stop already added.
    virtual void error(const QString& text) = 0;

    static Dialogs& instance();
    // Replaces the boxes (tests); nullptr brings the real ones back.
    static void install(Dialogs* dialogs);
};

namespace core {

void message(const QString& text);
bool confirm(const QString& text);
// Shows a failure's text the way every unhandled error is shown, and logs it with the server's
// error number (0: not the server's).
void errorBox(const QString& text, int serverCode = 0);
// A full stop follows a text whose last character sorts after the full stop (letters, digits).
QString withFullStop(const QString& text);

} // namespace core
