// onde2carnet on faults and on large files, through the real executable: the exit code,
// the one message on stderr, the books left as they were, and the process's peak
// memory, read by the parent when the child ends.

#include "conversion/essai_conversion.h"

#include "extraction/entetes.h"
#include "platform/encodage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace onde {
namespace {

using namespace essai;

struct Sortie {
    int code = -1;
    QString sortie;
    QString erreurs;
    qint64 pic = 0; // peak resident memory, bytes
};

#ifdef Q_OS_LINUX
// Runs onde2carnet with its output streams in files of `dossier`.
Sortie Executer(const QStringList& arguments, const QString& dossier) {
    const QByteArray programme = QFile::encodeName(QStringLiteral(ONDE2CARNET));
    std::vector<QByteArray> args{programme};
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray sortie = QFile::encodeName(QDir(dossier).filePath(QStringLiteral("stdout")));
    const QByteArray erreurs = QFile::encodeName(QDir(dossier).filePath(QStringLiteral("stderr")));

    Sortie r;
    const pid_t fils = ::fork();
    if (fils < 0)
        return r;
    if (fils == 0) {
        const int o = ::open(sortie.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(erreurs.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
            ::_exit(127);
        ::execv(programme.constData(), argv.data());
        ::_exit(127);
    }
    int statut = 0;
    struct rusage usage {};
    if (::wait4(fils, &statut, 0, &usage) != fils)
        return r;
    r.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    r.pic = qint64(usage.ru_maxrss) * 1024;
    r.sortie = QString::fromUtf8(LireOctets(QFile::decodeName(sortie)));
    r.erreurs = QString::fromUtf8(LireOctets(QFile::decodeName(erreurs)));
    QFile::remove(QFile::decodeName(sortie));
    QFile::remove(QFile::decodeName(erreurs));
    return r;
}
#endif

// --- Faults ----------------------------------------------------------------------------

enum class Panne { DossierLectureSeule, DisquePlein };

struct CasPanne {
    const char* nom;
    Panne panne;
    QStringList options;
    const char* cause; // the second line: what failed, and what the system said
    const char* nomCarnet = "carnet.ldif";
    // where the file the cause names lies, from the books' folder: the book, or a card
    const char* nomme = "carnet.ldif";
};

void PrintTo(const CasPanne& cas, std::ostream* flux) {
    *flux << cas.nom;
}

class PanneExecutable : public ::testing::TestWithParam<CasPanne> {};

TEST_P(PanneExecutable, CodeUnMessageEtCarnetsIntacts) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "montages réservés à Linux";
#else
    const CasPanne& cas = GetParam();
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString source = racine.filePath(QStringLiteral("extraction.csv"));
    EcrireOctets(source, Responsables(1500));

    std::unique_ptr<PetitDisque> disque;
    QString dossier = racine.filePath(QStringLiteral("carnets"));
    if (cas.panne == Panne::DisquePlein) {
        disque = std::make_unique<PetitDisque>();
        if (!disque->monte())
            GTEST_SKIP() << disque->raison().toStdString();
        dossier = disque->chemin(QStringLiteral("carnets"));
    }
    QDir().mkpath(dossier);
    const QString carnet = QDir(dossier).filePath(QString::fromUtf8(cas.nomCarnet));
    const QString autre = QDir(dossier).filePath(QStringLiteral("autre.ldif"));
    EcrireOctets(carnet, "ancien carnet\r\n");
    EcrireOctets(autre, "un autre carnet\r\n");
    // a card of an earlier run that this one replaces
    QDir().mkpath(QDir(dossier).filePath(QStringLiteral("VCards")));
    EcrireOctets(QDir(dossier).filePath(QStringLiteral("VCards/MARTIN Paul0.vcf")),
                 "BEGIN:VCARD\r\nFN:ancienne\r\nEND:VCARD\r\n");
    const auto avant = Arbre(dossier);

    std::unique_ptr<DossierLectureSeule> lectureSeule;
    if (cas.panne == Panne::DossierLectureSeule) {
        lectureSeule = std::make_unique<DossierLectureSeule>(dossier);
        if (!lectureSeule->ok())
            GTEST_SKIP() << "montage en lecture seule refusé (il faut être root)";
    }

    const Sortie r = Executer(cas.options + QStringList{source, carnet}, racine.path());
    lectureSeule.reset();

    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.sortie, QString());
    // the run's one message, then its cause
    const QStringList lignes = r.erreurs.split(u'\n');
    ASSERT_EQ(lignes.size(), 3) << r.erreurs.toStdString();
    EXPECT_EQ(lignes[0],
              QStringLiteral("Erreur à l'encodage du fichier ") + source + QLatin1Char('.'));
    EXPECT_TRUE(lignes[1].startsWith(QString::fromUtf8(cas.cause).section(u'|', 0, 0)))
        << lignes[1].toStdString();
    EXPECT_TRUE(lignes[1].endsWith(QString::fromUtf8(cas.cause).section(u'|', 1, 1)))
        << lignes[1].toStdString();
    EXPECT_TRUE(lignes[1].contains(QDir(dossier).filePath(QString::fromUtf8(cas.nomme))))
        << lignes[1].toStdString();
    EXPECT_EQ(lignes[2], QString());
    // nothing published: the backup made and the cards written are undone
    EXPECT_EQ(Arbre(dossier), avant);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Executable, PanneExecutable,
    ::testing::Values(CasPanne{"DossierLectureSeule",
                               Panne::DossierLectureSeule,
                               {},
                               "Impossible de créer le fichier|: le disque est en lecture seule."},
                      CasPanne{
                          "DossierLectureSeuleAvecCopie",
                          Panne::DossierLectureSeule,
                          {QStringLiteral("--copie")},
                          "Impossible de sauvegarder le carnet|: le disque est en lecture seule."},
                      CasPanne{"DisquePleinAvecCopie",
                               Panne::DisquePlein,
                               {QStringLiteral("--copie")},
                               "Impossible d'écrire dans le fichier|: le disque est plein."},
                      CasPanne{"DisquePleinVCardAvecCopie",
                               Panne::DisquePlein,
                               {QStringLiteral("--copie"), QStringLiteral("--format=vcf")},
                               "Impossible d'écrire dans le fichier|: le disque est plein.",
                               "carnet.vcf",
                               "VCards/"}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- Class sheets ----------------------------------------------------------------------

// The sheets are written beside the books of the same run; a folder that cannot take them
// fails the command and leaves an earlier sheet whole.
TEST(FichesExecutable, EcritesOuAnciennesIntactes) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "lancement du programme réservé à Linux";
#else
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString source = racine.filePath(QStringLiteral("eleves_repartis.csv"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv"), source));
    const QString carnet = racine.filePath(QStringLiteral("carnet.ldif"));

    const QString fiches = racine.filePath(QStringLiteral("fiches_classes.pdf"));
    const Sortie r =
        Executer({QStringLiteral("--fiches=") + fiches, source, carnet}, racine.path());
    EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
    EXPECT_TRUE(r.sortie.endsWith(QStringLiteral("Fiches de classe enregistrées : ") + fiches +
                                  QLatin1Char('\n')))
        << r.sortie.toStdString();
    EXPECT_TRUE(LireOctets(fiches).startsWith("%PDF-"));
    EXPECT_TRUE(QFileInfo::exists(carnet));

    const QString protege = racine.filePath(QStringLiteral("protege"));
    ASSERT_TRUE(QDir().mkpath(protege));
    const QString ancienne = QDir(protege).filePath(QStringLiteral("fiches.pdf"));
    ASSERT_TRUE(EcrireOctets(ancienne, "anciennes fiches"));
    DossierLectureSeule lectureSeule(protege);
    if (!lectureSeule.ok())
        GTEST_SKIP() << "montage en lecture seule refusé (il faut être root)";
    const Sortie echec =
        Executer({QStringLiteral("--fiches=") + ancienne, source, carnet}, racine.path());
    EXPECT_EQ(echec.code, 1);
    EXPECT_TRUE(echec.erreurs.contains(QStringLiteral("le disque est en lecture seule")))
        << echec.erreurs.toStdString();
    EXPECT_EQ(LireOctets(ancienne), QByteArray("anciennes fiches"));
    EXPECT_EQ(QDir(protege).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("fiches.pdf")});
#endif
}

// --- Large files -----------------------------------------------------------------------

struct CasGrand {
    const char* nom;
    TypeExtraction type; // the header's kind
    QByteArray motif;    // repeated after the header
    qint64 fois;
    int code;
    const char* debutMessage; // on stdout for code 3, on stderr for code 1
};

void PrintTo(const CasGrand& cas, std::ostream* flux) {
    *flux << cas.nom;
}

class GrandFichier : public ::testing::TestWithParam<CasGrand> {};

TEST_P(GrandFichier, IssueClaireEtMemoireBornee) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "mesure de la mémoire d'un processus fils réservée à Linux";
#else
    const CasGrand& cas = GetParam();
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString source = racine.filePath(QStringLiteral("extraction.csv"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EnteteAnsi(cas.type));
        const qint64 parBloc = std::max<qint64>(1, 4 * Mo / cas.motif.size());
        for (qint64 fait = 0; fait < cas.fois; fait += parBloc)
            f.write(cas.motif.repeated(std::min(parBloc, cas.fois - fait)));
    }
    const qint64 taille = QFileInfo(source).size();

    const Sortie r =
        Executer({source, racine.filePath(QStringLiteral("carnet.ldif"))}, racine.path());
    EXPECT_EQ(r.code, cas.code) << r.erreurs.toStdString();
    const QString& flux = cas.code == 1 ? r.erreurs : r.sortie;
    EXPECT_TRUE(flux.startsWith(QString::fromUtf8(cas.debutMessage))) << flux.toStdString();

    // A generous bound on the peak: a small multiple of the file. Under AddressSanitizer
    // freed memory stays held for a while (its quarantine, 256 MB by default).
    qint64 borne = 8 * taille + 64 * Mo;
#ifdef ONDE_ASAN
    borne += 256 * Mo;
#endif
    EXPECT_LE(r.pic, borne) << "pic " << r.pic / Mo << " Mo pour un fichier de " << taille / Mo
                            << " Mo";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Executable, GrandFichier,
    ::testing::Values(
        // One 100 MB data line without separator: a row too short for its kind.
        CasGrand{"LigneDe100Mo", TypeExtraction::ElevesRepartis, "x", 100 * Mo, 1,
                 "Erreur à l'encodage du fichier "},
        // A million empty lines: nothing to hand over.
        CasGrand{"MillionDeLignesVides", TypeExtraction::ExtractionResponsables, "\r\n", 1000000, 3,
                 "Traitement terminé.\nAucun contact"}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
