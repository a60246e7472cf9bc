// Large and odd extractions: each gets a clear outcome (the kind is not recognised, no
// contact, a summary, or one failure message), never a crash or a hang, and the run's
// memory stays within a small multiple of the file. Each run is made in a child
// process so that its peak memory can be read on its own.

#include "essai_conversion.h"

#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/parametres.h"
#include "extraction/entetes.h"
#include "platform/encodage.h"
#include "platform/erreur.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace onde {
namespace {

using namespace essai;

QByteArray Ansi(const QString& texte) {
    QByteArray octets;
    EncoderAnsi(texte, octets);
    return octets;
}

QByteArray Utf16Le(const QString& texte) {
    QByteArray octets("\xff\xfe", 2);
    for (const QChar c : texte) {
        octets += char(c.unicode() & 0xff);
        octets += char(c.unicode() >> 8);
    }
    return octets;
}

const QString LigneResponsable = QStringLiteral(
    "MME;MOREL;MOREL;Julie;3 place du March\u00e9;69003;LYON;FRANCE;julie.morel@exemple.fr;;;;"
    "0611223344;;;MOREL;Nina;02/03/2019;CP;;;;;;;;;;");

// What a run ends with.
enum class Issue {
    NonReconnue,  // the unrecognised-extraction message
    AucunContact, // the no-contact message
    Terminee,     // the summary
    EchecRun,     // "Erreur à l'encodage du fichier " + source
    EchecLecture, // recognition itself fails: its own message goes up
};

struct CasVolume {
    const char* nom;
    std::function<void(QFile&)> ecrire; // writes the extraction
    const char* extension;
    Issue issue;
    const char* message; // the summary's start, or recognition's own message
    int facteur = 8;     // the bound on the peak: facteur × the file + 64 MB
};

void PrintTo(const CasVolume& cas, std::ostream* flux) {
    *flux << cas.nom;
}

// Writes `n` times `motif`, in blocks, without holding the whole file in memory.
void Repeter(QFile& f, const QByteArray& motif, qint64 n) {
    const qint64 parBloc = std::max<qint64>(1, (4 * Mo) / motif.size());
    const QByteArray bloc = motif.repeated(parBloc);
    for (qint64 fait = 0; fait < n; fait += parBloc) {
        if (n - fait < parBloc)
            f.write(motif.repeated(n - fait));
        else
            f.write(bloc);
    }
}

const CasVolume CasVolumes[] = {
    // A 100 MB first line that is no header.
    {"LigneDe100MoEnTete", [](QFile& f) { Repeter(f, "A", 100 * Mo); }, ".ldif", Issue::NonReconnue,
     ""},
    // A 100 MB data line: a title that is neither "M." nor "MME", so no contact.
    {"LigneDe100MoDonnee",
     [](QFile& f) {
         f.write(EnteteAnsi(TypeExtraction::ExtractionResponsables));
         Repeter(f, "x", 100 * Mo);
     },
     ".ldif", Issue::AucunContact, ""},
    // The same as one field of a distributed pupil's row, too short for its kind.
    {"LigneDe100MoRangeeCourte",
     [](QFile& f) {
         f.write(EnteteAnsi(TypeExtraction::ElevesRepartis));
         Repeter(f, "x", 100 * Mo);
     },
     ".ldif", Issue::EchecRun, ""},
    // A data line of separators only: a field for every byte. The row keeps 4 bytes per
    // field and shares the loaded text, so the usual bound holds. Its two responsables are
    // blank: nobody.
    {"LigneDeSeparateurs",
     [](QFile& f) {
         f.write(EnteteAnsi(TypeExtraction::ElevesRepartis));
         Repeter(f, ";", 16 * Mo);
     },
     ".ldif", Issue::AucunContact, ""},
    // A byte-order mark and nothing else: the file holds no line.
    {"BomUtf8Seul", [](QFile& f) { f.write("\xef\xbb\xbf"); }, ".ldif", Issue::EchecLecture,
     "Index de liste hors limites (0)"},
    {"BomUtf16LeSeul", [](QFile& f) { f.write("\xff\xfe"); }, ".ldif", Issue::EchecLecture,
     "Index de liste hors limites (0)"},
    {"BomUtf16BeSeul", [](QFile& f) { f.write("\xfe\xff"); }, ".ldif", Issue::EchecLecture,
     "Index de liste hors limites (0)"},
    // UTF-16 with an odd byte count: the lone last byte is a broken character.
    {"Utf16ImpairApresLesDonnees",
     [](QFile& f) {
         f.write(Utf16Le(EntetesConnues()[size_t(TypeExtraction::ExtractionResponsables)] +
                         QStringLiteral("\r\n") + LigneResponsable));
         f.write("Z");
     },
     ".ldif", Issue::Terminee,
     "Traitement terminé.\n\n1 contacts trouvés : tous les contacts ont une adresse "
     "électronique."},
    {"Utf16ImpairEnTete",
     [](QFile& f) {
         f.write(Utf16Le(EntetesConnues()[size_t(TypeExtraction::ExtractionResponsables)]));
         f.write("Z");
     },
     ".ldif", Issue::NonReconnue, ""},
    // NUL bytes: in a header, nothing is recognised; in names, they are data, and a
    // card's file name has them replaced.
    {"NulDansLEntete",
     [](QFile& f) {
         QByteArray entete = EnteteAnsi(TypeExtraction::ExtractionResponsables);
         entete.insert(10, '\0');
         f.write(entete);
     },
     ".ldif", Issue::NonReconnue, ""},
    {"NulsDansLesNoms",
     [](QFile& f) {
         f.write(EnteteAnsi(TypeExtraction::ExtractionResponsables));
         QByteArray ligne = Ansi(LigneResponsable);
         ligne.replace("MOREL;Julie", QByteArray("MO\0REL;Ju\0\0lie", 15));
         f.write(ligne + "\r\n");
     },
     ".vcf", Issue::Terminee,
     "Traitement terminé.\n\n1 contacts trouvés : tous les contacts ont une adresse "
     "électronique."},
    // A file of NUL bytes only: one long line that is no header.
    {"QueDesNuls", [](QFile& f) { Repeter(f, QByteArray(1, '\0'), Mo); }, ".ldif",
     Issue::NonReconnue, ""},
    // A million empty lines, after the header or before it.
    {"MillionDeLignesVidesApresLEntete",
     [](QFile& f) {
         f.write(EnteteAnsi(TypeExtraction::ElevesNonRepartis));
         Repeter(f, "\r\n", 1000000);
     },
     ".ldif", Issue::AucunContact, ""},
    {"MillionDeLignesVidesAvantLEntete",
     [](QFile& f) {
         Repeter(f, "\n", 1000000);
         f.write(EnteteAnsi(TypeExtraction::ExtractionResponsables));
     },
     ".ldif", Issue::NonReconnue, ""},
};

class Volume : public ::testing::TestWithParam<CasVolume> {};

TEST_P(Volume, IssueClaireEtMemoireBornee) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "mesure de la mémoire d'un processus fils réservée à Linux";
#else
    const CasVolume& cas = GetParam();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString source = dossier.filePath(QStringLiteral("extraction.csv"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        cas.ecrire(f);
    }
    const qint64 taille = QFileInfo(source).size();

    // The child runs and hands back its outcome and message through a pipe.
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    long pages = 0;
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly))
            pages = statm.readAll().split(' ').value(1).toLong();
    }
    const qint64 dejaResident = qint64(pages) * ::sysconf(_SC_PAGESIZE);

    const pid_t fils = ::fork();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        ::close(tube[0]);
        ParametresRun p;
        EtatRun etat;
        p.source = source;
        p.destination = dossier.filePath(QStringLiteral("carnet")) + QLatin1String(cas.extension);
        etat.extension = QLatin1String(cas.extension);
        p.encodage = Encodage::Utf8;
        etat.outDir = dossier.path();
        HoteEnregistreur hote;
        Issue issue = Issue::EchecLecture;
        QString message;
        try {
            const ResultatRun bilan = LancerConversion(p, etat, hote, Moment);
            issue = bilan.issue == IssueRun::NonReconnue    ? Issue::NonReconnue
                    : bilan.issue == IssueRun::AucunContact ? Issue::AucunContact
                                                            : Issue::Terminee;
            message = hote.messages.value(0);
        } catch (const Erreur& e) {
            message = e.message();
            issue = message == QStringLiteral("Erreur à l'encodage du fichier ") + source
                        ? Issue::EchecRun
                        : Issue::EchecLecture;
        }
        const QByteArray octets = QByteArray(1, char(issue)) + message.toUtf8();
        [[maybe_unused]] const ssize_t n =
            ::write(tube[1], octets.constData(), size_t(octets.size()));
        ::close(tube[1]);
        ::_exit(0);
    }
    ::close(tube[1]);
    QByteArray recu;
    char tampon[4096];
    for (ssize_t n; (n = ::read(tube[0], tampon, sizeof tampon)) > 0;)
        recu.append(tampon, n);
    ::close(tube[0]);
    int statut = 0;
    struct rusage usage {};
    ASSERT_EQ(::wait4(fils, &statut, 0, &usage), fils);
    ASSERT_TRUE(WIFEXITED(statut)) << "le processus du run a échoué (signal "
                                   << (WIFSIGNALED(statut) ? WTERMSIG(statut) : 0) << ")";
    ASSERT_FALSE(recu.isEmpty());

    const Issue issue = Issue(recu[0]);
    const QString message = QString::fromUtf8(recu.mid(1));
    EXPECT_EQ(int(issue), int(cas.issue)) << message.toStdString();
    switch (cas.issue) {
    case Issue::NonReconnue:
        EXPECT_EQ(message, MessageExtractionNonReconnue());
        break;
    case Issue::AucunContact:
        EXPECT_EQ(message, MessageAucunContact());
        break;
    case Issue::EchecRun:
        EXPECT_EQ(message, QStringLiteral("Erreur à l'encodage du fichier ") + source);
        break;
    case Issue::Terminee:
    case Issue::EchecLecture:
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(cas.message))) << message.toStdString();
        break;
    }

    // Peak memory: a generous bound, a small multiple of the file, above what the
    // process held before it forked. Under AddressSanitizer freed memory stays held
    // for a while (its quarantine, 256 MB by default).
    qint64 borne = dejaResident + cas.facteur * taille + 64 * Mo;
#ifdef ONDE_ASAN
    // Its redzones and shadow memory also add to every block.
    borne = 2 * borne + 256 * Mo;
#endif
    const qint64 pic = qint64(usage.ru_maxrss) * 1024;
    RecordProperty("pic_mo", int(pic / Mo));
    RecordProperty("fichier_mo", int(taille / Mo));
    EXPECT_LE(pic, borne) << "pic " << pic / Mo << " Mo pour un fichier de " << taille / Mo
                          << " Mo";
#endif
}

INSTANTIATE_TEST_SUITE_P(Extraction, Volume, ::testing::ValuesIn(CasVolumes),
                         [](const auto& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
