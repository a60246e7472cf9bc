#pragma once
// For the tests that drive a whole run: the run as a front end makes it, a fixed moment,
// and extractions made on the spot.

#include "conversion/conversion.h"
#include "conversion/parametres.h"
#include "extraction/entetes.h"
#include "platform/chemins.h"
#include "platform/encodage.h"
#include "platform/erreur.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace onde::essai {

inline constexpr qint64 Mo = 1024 * 1024;

inline QDateTime Moment() {
    return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
}

// What a test keeps from one run to the next, as the window keeps it: the extension
// chosen, the output folder.
struct EtatRun {
    QString extension;
    QString outDir;
};

// What the front ends receive of a run: its messages in order, the contacts without
// e-mail its summary offers, and its whole result.
struct HoteEnregistreur {
    QStringList messages;
    std::vector<TParent> sansMél;
    ResultatRun resultat;
};

// A run as a front end makes it: `etat` gives the extension chosen and the output folder,
// which becomes the current folder when it names none that exists, as the front ends
// decide it; it takes back the extension the run took and the folder it was given. Names
// resolve against the current folder, as on the command line. A failure is raised with the
// message the front ends show.
inline ResultatRun LancerConversion(ParametresRun p, EtatRun& etat, HoteEnregistreur& hote,
                                    const Horloge& horloge = HeureLocale,
                                    const Avancement& avancement = {}) {
    if (p.dossierCourant.isEmpty())
        p.dossierCourant = QDir::toNativeSeparators(QDir::currentPath());
    // an absolute path is kept as the test wrote it: the messages name it so
    if (QDir::isRelativePath(p.source))
        p.source = CheminAbsolu(p.source, p.dossierCourant);
    if (QDir::isRelativePath(p.destination))
        p.destination = CheminAbsolu(p.destination, p.dossierCourant);
    if (!etat.extension.isEmpty())
        p.extension = etat.extension;
    p.outDir = etat.outDir.isEmpty() || !QFileInfo(etat.outDir).isDir()
                   ? QDir::toNativeSeparators(p.dossierCourant)
                   : etat.outDir;
    ResultatRun resultat = onde::LancerConversion(p, avancement, horloge);
    etat.extension = resultat.extension;
    etat.outDir = p.outDir;
    hote.messages << resultat.messages;
    if (resultat.bilan >= 0)
        hote.sansMél = resultat.sansMél;
    hote.resultat = resultat;
    if (resultat.issue == IssueRun::Echec || resultat.issue == IssueRun::EchecReconnaissance)
        throw Erreur(resultat.erreur, resultat.cause);
    return resultat;
}

// A header line of the given kind in the ANSI code page, with its CR LF.
inline QByteArray EnteteAnsi(TypeExtraction type) {
    QByteArray octets;
    EncoderAnsi(EntetesConnues()[size_t(type)], octets);
    return octets + "\r\n";
}

// `n` responsables, each with an e-mail.
inline QByteArray Responsables(int n) {
    QByteArray octets = EnteteAnsi(TypeExtraction::ExtractionResponsables);
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        octets += "M.;MARTIN;MARTIN;Paul" + k + ";1 rue des Lilas;69001;LYON;FRANCE;paul" + k +
                  "@exemple.fr;;0401020304;;0601020304;;;MARTIN;L\xe9o" + k +
                  ";01/02/2019;CP;;;;;;;;;;;\r\n";
    }
    return octets;
}

} // namespace onde::essai

#if defined(__SANITIZE_ADDRESS__)
#define ONDE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ONDE_ASAN 1
#endif
#endif
