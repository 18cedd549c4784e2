#include "core/toolkittexts.h"

#include <QCoreApplication>
#include <QTranslator>

namespace core {

void installToolkitTexts() {
    static QTranslator* translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    // Built into the program; without it the dialogs still work, in English.
    if (!translator->load(QStringLiteral(":/translations/qtbase_id.qm")))
        qWarning("the toolkit's Indonesian texts are missing from the program");
    QCoreApplication::installTranslator(translator);
}

} // namespace core
