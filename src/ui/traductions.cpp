#include "traductions.h"

#include "platform/texte.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstring>

// Outside any namespace, as the resource's own functions are.
static void InitialiserCatalogue() {
    Q_INIT_RESOURCE(traductions);
}

namespace onde {

namespace {

// Qt 6 names the kinds of files (the file dialogs' "Type" column) in the context
// QAbstractFileIconProvider, which Qt's French catalogue of Debian 12 does not have yet:
// without these, a folder is a "Folder".
class TypesDeFichiers : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* contexte, const char* texte, const char*, int) const override {
        if (!contexte || !texte || std::strcmp(contexte, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* anglais;
            const char* francais;
        } types[] = {{"Folder", "Dossier"},     {"File Folder", "Dossier de fichiers"},
                     {"Drive", "Lecteur"},      {"File", "Fichier"},
                     {"Shortcut", "Raccourci"}, {"Alias", "Alias"},
                     {"Unknown", "Inconnu"}};
        for (const auto& type : types)
            if (std::strcmp(texte, type.anglais) == 0)
                return QString::fromUtf8(type.francais);
        return {};
    }
};

} // namespace

void InstallerTraductions() {
    InitialiserCatalogue();
    // Dates and numbers of Qt's dialogs in French too, whatever the system's language.
    QLocale::setDefault(LocaleDuProgramme());
    static QTranslator traduction;
    if (traduction.isEmpty() && traduction.load(QStringLiteral(":/traductions/qtbase_fr.qm")))
        QCoreApplication::installTranslator(&traduction);
    static TypesDeFichiers types;
    static const bool typesInstalles = QCoreApplication::installTranslator(&types);
    Q_UNUSED(typesInstalles);
}

} // namespace onde
