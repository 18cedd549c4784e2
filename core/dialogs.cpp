#include "core/dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {

const QString caption = QStringLiteral("Tabungan");

class RealDialogs : public Dialogs {
  public:
    void message(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
    bool confirm(const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        return box.exec() == QMessageBox::Yes;
    }
    void error(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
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

void errorBox(const QString& text) {
    Dialogs::instance().error(withFullStop(text));
}

QString withFullStop(const QString& text) {
    if (!text.isEmpty() && text.back() > QChar('.'))
        return text + QChar('.');
    return text;
}

} // namespace core
