// The settings file, which the user may edit by hand, read and written back.
#include "pilotage/reglages.h"
#include "platform/fichier_ini.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool Ecrire(const QString& chemin, QByteArrayView octets) {
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets.data(), octets.size()) == octets.size();
}

// A value read back is the value written, but for the line breaks, which a line of
// the file cannot hold.
QString SansSautDeLigne(QString texte) {
    return texte.replace(u'\r', u' ').replace(u'\n', u' ');
}

bool Memes(const onde::Reglages& a, const onde::Reglages& b) {
    return a.haut == b.haut && a.gauche == b.gauche && SansSautDeLigne(a.style) == b.style &&
           SansSautDeLigne(a.dossierEntree) == b.dossierEntree &&
           SansSautDeLigne(a.dossierSortie) == b.dossierSortie &&
           a.contactSansMél == b.contactSansMél && a.backup == b.backup &&
           a.patronymesInverses == b.patronymesInverses &&
           a.unContactParParent == b.unContactParParent && a.typeCarnet == b.typeCarnet &&
           SansSautDeLigne(a.extension) == b.extension;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    // one folder an input: one kept for the process's life would go after Qt's own
    // objects, at exit
    const QTemporaryDir dossier;
    const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("convertisseur.ini"));
    if (!Ecrire(chemin, QByteArrayView(reinterpret_cast<const char*>(donnees), qsizetype(taille))))
        return 0;

    onde::FichierIni ini(chemin);
    onde::Reglages lus;
    lus.lire(ini);
    if (lus.typeCarnet < -1 || lus.typeCarnet > 1)
        __builtin_trap();
    for (const QString* texte : {&lus.style, &lus.dossierEntree, &lus.extension})
        if (texte->size() > onde::FichierIni::LongueurMaxTexte)
            __builtin_trap();

    // Written back and read again, every value comes back as it was.
    lus.ecrire(ini);
    const QByteArray contenu = ini.contenu();
    if (!contenu.isEmpty() && !contenu.endsWith('\n') && !contenu.endsWith('\r'))
        __builtin_trap();
    if (!Ecrire(chemin, contenu))
        return 0;
    onde::Reglages relus;
    relus.lire(onde::FichierIni(chemin));
    if (!Memes(lus, relus))
        __builtin_trap();
    return 0;
}
