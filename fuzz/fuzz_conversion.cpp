// A whole run, single book and per-class, LDIF and vCard, on arbitrary extraction
// bytes behind each of the three headers, in a temporary folder.
#include "books/liste_sans_mel.h"
#include "conversion/conversion.h"
#include "extraction/entetes.h"
#include "platform/encodage.h"
#include "platform/erreur.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
// Every file under `racine`, to check that a run writes nowhere else.
QStringList Contenu(const QString& racine) {
    QStringList noms;
    QDirIterator it(racine, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        noms << it.next();
    noms.sort();
    return noms;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille < 2)
        return 0;
    // A folder of its own for each input, gone when it returns: a folder kept for the
    // process's life would be removed after some of Qt's own objects, at exit.
    QTemporaryDir racine;
    // A run that wrote to the current folder when it should not would show here.
    const QString courant = racine.filePath(QStringLiteral("courant"));
    QDir().mkpath(courant);
    const QString ancienCourant = QDir::currentPath();
    QDir::setCurrent(courant);
    const auto retour = qScopeGuard([&] { QDir::setCurrent(ancienCourant); });
    const QStringList avant = Contenu(racine.path());

    const uint8_t choix = donnees[0];
    const uint8_t options = donnees[1];
    const int type = choix % 3;
    const bool virgule = choix & 0x04;
    const bool vcf = choix & 0x08;
    const bool regrouper = choix & 0x10;

    QTemporaryDir dossier(racine.filePath(QStringLiteral("run-XXXXXX")));
    QByteArray contenu;
    QString entete = onde::EntetesConnues()[size_t(type)];
    if (virgule)
        entete.replace(QLatin1Char(';'), QLatin1Char(','));
    onde::EncoderAnsi(entete, contenu);
    contenu += "\r\n";
    contenu.append(reinterpret_cast<const char*>(donnees + 2), qsizetype(taille - 2));
    const QString source = dossier.filePath(QStringLiteral("extraction.csv"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size())
            return 0;
    }

    onde::ParametresRun p;
    p.source = source;
    p.parClasse = options & 0x01;
    const QString sortie = dossier.filePath(QStringLiteral("sortie"));
    QDir().mkpath(sortie);
    p.destination = p.parClasse ? sortie
                                : QDir(sortie).filePath(vcf ? QStringLiteral("carnet.vcf")
                                                            : QStringLiteral("carnet.ldif"));
    p.extension = vcf ? QStringLiteral(".vcf") : QStringLiteral(".ldif");
    p.encodage = (options & 0x40) ? onde::Encodage::Ansi : onde::Encodage::Utf8;
    // Chosen or not (0x80), the front end gives the run a folder that exists, here the
    // run's own; the run takes it as given.
    p.outDir = sortie;
    p.dossierCourant = sortie;
    p.garderSansMél = options & 0x02;
    p.copie = options & 0x04;
    if (p.copie && !p.parClasse) {
        // a book to back up
        QFile ancien(p.destination);
        if (ancien.open(QIODevice::WriteOnly))
            ancien.write("ancien\r\n");
    }
    p.listeDiffusion = !vcf && (options & 0x08);
    p.fiche.nomEnfant = options & 0x10;
    p.fiche.taille = (options & 0x20) ? onde::TailleCarnet::Complet : onde::TailleCarnet::Minimal;
    p.regrouper = regrouper;
    p.listeSansMél = true;

    const auto horloge = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); };
    // a failed run reports its one message; that is a valid outcome
    const onde::ResultatRun resultat = onde::LancerConversion(p, {}, horloge);
    if (resultat.issue == onde::IssueRun::Terminee ||
        resultat.issue == onde::IssueRun::AucunContact) {
        try {
            onde::EnregistrerListeSansMél(dossier.filePath(QStringLiteral("sans_mel.csv")),
                                          resultat.sansMél);
        } catch (const onde::Erreur&) {
        }
    }

    // Nothing may be written outside the run's own folder.
    QDir::setCurrent(courant);
    dossier.remove();
    if (Contenu(racine.path()) != avant)
        __builtin_trap();
    return 0;
}
