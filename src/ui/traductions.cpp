#include "traductions.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

// Outside any namespace, as the resource's own functions are.
static void InitialiserCatalogue() {
    Q_INIT_RESOURCE(traductions);
}

namespace onde {

void InstallerTraductions() {
    InitialiserCatalogue();
    // Dates and numbers of Qt's dialogs in French too, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    static QTranslator traduction;
    if (traduction.isEmpty() && traduction.load(QStringLiteral(":/traductions/qtbase_fr.qm")))
        QCoreApplication::installTranslator(&traduction);
}

} // namespace onde
