#include "extraction/entetes.h"
#include "tconvertisseur.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    onde::EntetesConnues();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("convertisseur"));
    QApplication::setApplicationVersion(QStringLiteral(ONDE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ressources/icone.png")));

    // Qt's own dialogs in French when the translations are installed.
    QTranslator traduction;
    if (traduction.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduction);

    TConvertisseur Convertisseur;
    Convertisseur.Demarrer();
    Convertisseur.show();
    return application.exec();
}
