#include "traductions.h"

#include <QCoreApplication>
#include <QTranslator>

// Outside any namespace, as the resource's own functions are.
static void InitialiserCatalogue() {
    Q_INIT_RESOURCE(traductions);
}

namespace onde {

void InstallerTraductions() {
    InitialiserCatalogue();
    static QTranslator traduction;
    if (traduction.isEmpty() && traduction.load(QStringLiteral(":/traductions/qtbase_fr.qm")))
        QCoreApplication::installTranslator(&traduction);
}

} // namespace onde
