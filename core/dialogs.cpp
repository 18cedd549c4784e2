#include "core/dialogs.h"

#include "core/journal.h"

#include <QApplication>
#include <QMessageBox>

namespace {

const QString caption = QStringLiteral("Tabungan");

// Texts show as they are: a server's message quotes the data it refused, which may look like
// markup.
int showBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

class RealDialogs : public Dialogs {
  public:
    void message(const QString& text) override {
        showBox(QMessageBox::NoIcon, text, QMessageBox::Ok);
    }
    // Every question of the program posts, applies interest, moves a passbook or deletes: a
    // press of Enter must not say Yes to it.
    bool confirm(const QString& text) override {
        return showBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) == QMessageBox::Yes;
    }
    void error(const QString& text) override {
        showBox(QMessageBox::Critical, text, QMessageBox::Ok);
    }
};

Dialogs* installed = nullptr;

} // namespace

Dialogs& Dialogs::instance() {
    static RealDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs) {
    installed = dialogs;
}

namespace core {

void message(const QString& text) {
    Dialogs::instance().message(text);
}

bool confirm(const QString& text) {
    return Dialogs::instance().confirm(text);
}

void errorBox(const QString& text, int serverCode) {
    const QString shown = withFullStop(text);
    journal::error(shown, serverCode);
    Dialogs::instance().error(shown);
}

QString withFullStop(const QString& text) {
    if (!text.isEmpty() && text.back() > QChar('.'))
        return text + QChar('.');
    return text;
}

} // namespace core
