// Faults on real files. Each failing run shows its one message, leaves no file open and
// publishes nothing: the folder holds byte for byte what it held, the backup it made put
// back, the cards it made or replaced undone. Read-only places are read-only mounts or
// immutable files, full disks tiny tmpfs or the simulated one: root ignores permission
// bits. A case the machine cannot set up is skipped with the reason.

#include "essai_conversion.h"

#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/parametres.h"
#include "extraction/entetes.h"
#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace onde {
namespace {

using namespace essai;

const QString Echec = QStringLiteral("Erreur à l'encodage du fichier ");

// --- Setting up the faults -------------------------------------------------------------

// Every open descriptor of this process and what it points to.
std::map<int, QString> DescripteursOuverts() {
    std::map<int, QString> fds;
    QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::AllEntries | QDir::System);
    while (it.hasNext()) {
        it.next();
        bool ok = false;
        const int fd = it.fileName().toInt(&ok);
        if (ok)
            fds[fd] = it.fileInfo().symLinkTarget();
    }
    return fds;
}

// The files under `dossiers` that the process holds open and did not in `avant`.
QStringList FichiersRestesOuverts(const std::map<int, QString>& avant,
                                  const QStringList& dossiers) {
    QStringList restes;
    for (const auto& [fd, cible] : DescripteursOuverts()) {
        const auto a = avant.find(fd);
        if (a != avant.end() && a->second == cible)
            continue;
        for (const QString& dossier : dossiers)
            if (cible.startsWith(dossier + QLatin1Char('/')))
                restes << cible;
    }
    return restes;
}

// --- Extractions made for the tests ----------------------------------------------------

// `n` distributed pupils, alternately in CP and CE1, each with two responsables.
QByteArray Repartis(int n) {
    QByteArray octets = EnteteAnsi(TypeExtraction::ElevesRepartis);
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        octets += "BERNARD;Lou" + k + ";CP;C2;;" + (i % 2 ? "CE1" : "CP") +
                  ";01/09/2026;;;;01/01/2020;LYON;69;FRANCE;F;;;;;;;;;Admis;"
                  "BERNARD;Anne" +
                  k + ";2 rue Neuve;69002 LYON;0601020304;anne" + k + "@exemple.fr;BERNARD;Marc" +
                  k + ";2 rue Neuve;69002 LYON;0601020305;marc" + k + "@exemple.fr;;;;;;;;;;\r\n";
    }
    return octets;
}

// --- The fault table -------------------------------------------------------------------

enum class Panne {
    DossierLectureSeule, // the destination folder is a read-only mount
    DossierImmuable,     // the destination folder is immutable
    DisquePlein,         // the destination fills up part-way
    PetitDisquePlein,    // the same on a real disk, a tiny tmpfs
    SourceDisparue,      // the extraction is gone once recognised
    VCardsEstUnFichier,  // a file named VCards stands where the folder goes
    CarnetImmuable,      // the existing book is immutable, backup asked
};

struct CasPanne {
    const char* nom;
    Panne panne;
    const char* extension;
    bool parClasse;
    bool copie;
};

void PrintTo(const CasPanne& cas, std::ostream* flux) {
    *flux << cas.nom;
}

const QByteArray AncienCarnet = "ancien carnet\r\n";
const QByteArray AutreCarnet = "un carnet d'une autre ann\xe9"
                               "e\r\n";
const QByteArray AncienneSauvegarde = "sauvegarde d'hier\r\n";

class Fiabilite : public ::testing::TestWithParam<CasPanne> {
protected:
    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        ancienCourant = QDir::currentPath();
        QDir::setCurrent(racine.path());
        QDir(racine.path()).mkpath(QStringLiteral("source"));
    }
    void TearDown() override { QDir::setCurrent(ancienCourant); }

    // Fills the book folder: the book this run replaces, an earlier backup and an
    // unrelated book; for vCard, the cards of an earlier run, two of which this run
    // replaces. In per-class mode the replaced book is the CP class's.
    void Peupler(const QString& dossier, const CasPanne& cas) {
        QDir().mkpath(dossier);
        nomCarnet = cas.parClasse ? QStringLiteral("CP") + QLatin1String(cas.extension)
                                  : QStringLiteral("carnet") + QLatin1String(cas.extension);
        carnet = QDir(dossier).filePath(nomCarnet);
        EcrireOctets(carnet, AncienCarnet);
        EcrireOctets(carnet + QStringLiteral("__20261213_080000.bak"), AncienneSauvegarde);
        EcrireOctets(QDir(dossier).filePath(QStringLiteral("autre.ldif")), AutreCarnet);
        if (QByteArrayView(cas.extension) != ".vcf" || cas.panne == Panne::VCardsEstUnFichier)
            return;
        const QDir cartes(QDir(dossier).filePath(QStringLiteral("VCards")));
        QDir().mkpath(cartes.path());
        for (const char* nom : {"MARTIN Paul0.vcf", "MARTIN Paul7.vcf", "BERNARD Anne0.vcf",
                                "BERNARD Marc3.vcf", "DUPONT Zo\xC3\xA9.vcf"})
            EcrireOctets(cartes.filePath(QString::fromUtf8(nom)),
                         "BEGIN:VCARD\r\nFN:ancienne\r\nEND:VCARD\r\n");
    }

    QTemporaryDir racine;
    QString ancienCourant;
    QString nomCarnet;
    QString carnet;
};

TEST_P(Fiabilite, UnMessageRienDOuvertRienDePerdu) {
    const CasPanne& cas = GetParam();

    std::unique_ptr<PetitDisque> disque;
    if (cas.panne == Panne::PetitDisquePlein) {
        disque = std::make_unique<PetitDisque>("128k");
        if (!disque->monte())
            GTEST_SKIP() << disque->raison().toStdString();
    }
    const QString dossier = disque ? disque->dossier() : racine.filePath(QStringLiteral("carnets"));
    Peupler(dossier, cas);

    ParametresRun p;

    EtatRun etat;
    p.source = racine.filePath(QStringLiteral("source/extraction.csv"));
    etat.extension = QLatin1String(cas.extension);
    p.encodage = Encodage::Utf8;
    etat.outDir = dossier;
    p.destination = cas.parClasse ? dossier : carnet;
    p.parClasse = cas.parClasse;
    p.copie = cas.copie;
    // Enough to fill 64 KiB many times over.
    EcrireOctets(p.source, cas.parClasse ? Repartis(600) : Responsables(1200));

    // The fault itself.
    std::unique_ptr<DossierLectureSeule> lectureSeule;
    std::unique_ptr<Immuable> immuable;
    std::thread ecrivain;
    switch (cas.panne) {
    case Panne::DossierLectureSeule:
        lectureSeule = std::make_unique<DossierLectureSeule>(dossier);
        if (!lectureSeule->ok())
            GTEST_SKIP() << "montage en lecture seule refusé (il faut être root)";
        break;
    case Panne::DossierImmuable:
        immuable = std::make_unique<Immuable>(dossier);
        if (!immuable->ok())
            GTEST_SKIP() << "chattr +i refusé (il faut être root, sur ext4 ou tmpfs récent)";
        break;
    case Panne::CarnetImmuable:
        immuable = std::make_unique<Immuable>(carnet);
        if (!immuable->ok())
            GTEST_SKIP() << "chattr +i refusé (il faut être root, sur ext4 ou tmpfs récent)";
        break;
    case Panne::VCardsEstUnFichier:
        EcrireOctets(QDir(dossier).filePath(QStringLiteral("VCards")), "pas un dossier\r\n");
        break;
    case Panne::SourceDisparue: {
#ifdef Q_OS_LINUX
        // The source is a pipe whose writer removes it once recognition has opened it:
        // recognition reads the header, then the file is gone.
        const QByteArray tube = QFile::encodeName(p.source);
        QFile::remove(p.source);
        ASSERT_EQ(::mkfifo(tube.constData(), 0600), 0);
        const QByteArray contenu = Responsables(3);
        ecrivain = std::thread([tube, contenu] {
            const int fd = ::open(tube.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            ::unlink(tube.constData());
            for (qsizetype fait = 0; fait < contenu.size();) {
                const ssize_t n =
                    ::write(fd, contenu.constData() + fait, size_t(contenu.size() - fait));
                if (n <= 0)
                    break;
                fait += n;
            }
            ::close(fd);
        });
#else
        GTEST_SKIP() << "tube nommé réservé à Linux";
#endif
        break;
    }
    case Panne::DisquePlein:
    case Panne::PetitDisquePlein:
        break;
    }

    const auto arbreAvant = Arbre(dossier);
    const auto fdsAvant = DescripteursOuverts();
    HoteEnregistreur hote;
    std::optional<QString> message;
    ResultatRun bilan;
    try {
        // a disk that fills up after 64 KiB
        std::optional<PanneEcriture> panne;
        if (cas.panne == Panne::DisquePlein)
            panne.emplace(64 * 1024);
        bilan = LancerConversion(p, etat, hote, Moment);
    } catch (const Erreur& e) {
        message = e.message();
    }
    if (ecrivain.joinable()) {
#ifdef Q_OS_LINUX
        // Should the run never have opened the pipe, its writer is let go.
        const int garde = ::open(QFile::encodeName(p.source).constData(), O_RDONLY | O_NONBLOCK);
        ecrivain.join();
        if (garde >= 0)
            ::close(garde);
#endif
    }

    // Every file the run opened is closed.
    EXPECT_EQ(FichiersRestesOuverts(fdsAvant, {QFileInfo(racine.path()).canonicalFilePath(),
                                               QFileInfo(dossier).canonicalFilePath()}),
              QStringList());

    const auto arbreApres = Arbre(dossier);
    if (cas.panne == Panne::SourceDisparue) {
        // Nothing shown, nothing written.
        EXPECT_EQ(message, std::nullopt);
        EXPECT_EQ(bilan.issue, IssueRun::SourceDisparue);
        EXPECT_TRUE(hote.messages.isEmpty()) << hote.messages.join(u'|').toStdString();
        EXPECT_EQ(arbreApres, arbreAvant);
        return;
    }

    // The run's one message, and nothing else shown.
    EXPECT_EQ(message, Echec + p.source);
    EXPECT_TRUE(hote.messages.isEmpty()) << hote.messages.join(u'|').toStdString();
    EXPECT_EQ(bilan.carnets, QStringList());

    // Nothing published: the folder as it was, byte for byte.
    EXPECT_EQ(Differences(arbreAvant, arbreApres), QStringList());
}

const CasPanne CasDePanne[] = {
    // A folder nothing can be written to: the book stays as it was.
    {"DossierLectureSeule_Ldif", Panne::DossierLectureSeule, ".ldif", false, true},
    {"DossierLectureSeule_ParClasse", Panne::DossierLectureSeule, ".ldif", true, true},
    {"DossierImmuable_VCard", Panne::DossierImmuable, ".vcf", false, true},
    // A disk that fills up while the book, the cards or the class books are written.
    {"DisquePlein_Ldif", Panne::DisquePlein, ".ldif", false, true},
    {"DisquePlein_VCard", Panne::DisquePlein, ".vcf", false, true},
    {"DisquePlein_ParClasse", Panne::DisquePlein, ".ldif", true, true},
    {"DisquePlein_ParClasseVCard", Panne::DisquePlein, ".vcf", true, true},
    {"PetitDisquePlein_VCard", Panne::PetitDisquePlein, ".vcf", false, true},
    {"PetitDisquePlein_ParClasseVCard", Panne::PetitDisquePlein, ".vcf", true, true},
    // Recognised, then gone.
    {"SourceDisparue", Panne::SourceDisparue, ".ldif", false, true},
    // The cards' folder cannot be made.
    {"VCardsEstUnFichier", Panne::VCardsEstUnFichier, ".vcf", false, true},
    {"VCardsEstUnFichier_ParClasse", Panne::VCardsEstUnFichier, ".vcf", true, true},
    // A book that may not be moved nor written, backup asked.
    {"CarnetImmuable_Ldif", Panne::CarnetImmuable, ".ldif", false, true},
    {"CarnetImmuable_ParClasse", Panne::CarnetImmuable, ".vcf", true, true},
};

INSTANTIATE_TEST_SUITE_P(Panne, Fiabilite, ::testing::ValuesIn(CasDePanne),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- The extraction goes away at other moments -----------------------------------------

class SourceSupprimee : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        p.source = racine.filePath(QStringLiteral("extraction.csv"));
        EcrireOctets(p.source, Repartis(4));
        etat.outDir = racine.filePath(QStringLiteral("carnets"));
        QDir().mkpath(etat.outDir);
        p.parClasse = GetParam();
        p.destination =
            p.parClasse ? etat.outDir : QDir(etat.outDir).filePath(QStringLiteral("carnet.ldif"));
        etat.extension = QStringLiteral(".ldif");
        p.encodage = Encodage::Utf8;
    }

    QTemporaryDir racine;
    ParametresRun p;
    EtatRun etat;
};

// Recognised when chosen, deleted before the run: the run does not recognise it and
// writes nothing.
TEST_P(SourceSupprimee, AvantLeRun_NonReconnueEtRienEcrit) {
    ASSERT_EQ(TypeFichier(p.source).type, TypeExtraction::ElevesRepartis);
    ASSERT_TRUE(QFile::remove(p.source));
    HoteEnregistreur hote;
    EXPECT_EQ(LancerConversion(p, etat, hote, Moment).issue, IssueRun::NonReconnue);
    EXPECT_EQ(hote.messages, QStringList{MessageExtractionNonReconnue()});
    EXPECT_TRUE(QDir(etat.outDir).isEmpty());
}

// Deleted once read (the run tells how far it is only then): the run goes on from what it
// read, to the end.
TEST_P(SourceSupprimee, PendantLeRun_LeRunVaAuBout) {
    HoteEnregistreur hote;
    bool supprimee = false;
    const ResultatRun bilan = LancerConversion(p, etat, hote, Moment, [&](qsizetype, qsizetype) {
        if (!supprimee)
            supprimee = QFile::remove(p.source);
    });
    ASSERT_TRUE(supprimee);
    EXPECT_EQ(bilan.issue, IssueRun::Terminee);
    EXPECT_EQ(bilan.contactsTrouvés, 8);
    qsizetype entrees = 0;
    for (const QString& nom : QDir(etat.outDir).entryList(QDir::Files))
        entrees += LireOctets(QDir(etat.outDir).filePath(nom)).count("objectclass: top");
    EXPECT_EQ(entrees, 8);
    EXPECT_EQ(QDir(etat.outDir).entryList(QDir::Files).size(), p.parClasse ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Panne, SourceSupprimee, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ParClasse" : "CarnetUnique");
});

// --- Cards that replace the cards of an earlier run -----------------------------------

// A vCard run, with its cards, of an extraction the test writes, in a folder of its own.
class CartesRemplacees : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        p.source = racine.filePath(QStringLiteral("extraction.csv"));
        p.destination = racine.filePath(QStringLiteral("carnet.vcf"));
        etat.extension = QStringLiteral(".vcf");
        etat.outDir = racine.path();
    }

    QTemporaryDir racine;
    ParametresRun p;
    EtatRun etat;
    HoteEnregistreur hote;
};

// The disk fills up before any card, part-way through them, or with the book: every card
// of the earlier run is back as it was, with nothing beside it, and the run that follows
// writes them all.
TEST_F(CartesRemplacees, DisquePleinChaqueCarteEntiereAncienneOuNouvelle) {
    ASSERT_TRUE(EcrireOctets(p.source, Responsables(300)));
    const QString cartes = racine.filePath(QStringLiteral("VCards"));
    LancerConversion(p, etat, hote, Moment);
    const auto nouvelles = Arbre(cartes);
    ASSERT_EQ(nouvelles.size(), size_t(300));
    const QByteArray ancienne = "BEGIN:VCARD\r\nFN:ancienne\r\nEND:VCARD\r\n";
    qint64 tailleCartes = 0;
    for (const auto& [nom, octets] : nouvelles)
        tailleCartes += octets.size();
    const qint64 tailleCarnet = QFileInfo(p.destination).size();

    for (const qint64 permis : {qint64(0), tailleCartes / 2, tailleCartes + tailleCarnet / 2}) {
        for (const auto& [nom, octets] : nouvelles)
            ASSERT_TRUE(EcrireOctets(QDir(cartes).filePath(nom), ancienne));
        {
            const PanneEcriture panne(permis);
            EXPECT_THROW(LancerConversion(p, etat, hote, Moment), Erreur) << permis;
        }
        const auto apres = Arbre(cartes);
        for (const auto& [nom, octets] : apres) {
            ASSERT_TRUE(nouvelles.count(nom)) << nom.toStdString() << " " << permis;
            EXPECT_EQ(octets, ancienne) << nom.toStdString() << " " << permis;
        }
        EXPECT_EQ(apres.size(), nouvelles.size()) << permis;
    }
    LancerConversion(p, etat, hote, Moment);
    EXPECT_EQ(Arbre(cartes), nouvelles);
}

// A card that could not be written is the run's failure even when a row after it fails
// too: what the run reports is what came first, as when each card was written in turn.
TEST_F(CartesRemplacees, LaCarteEnEchecAvantUneLigneFautiveEstLaCause) {
    // the last row ends after its title and name
    ASSERT_TRUE(EcrireOctets(p.source, Responsables(1) + "M.;DURAND\r\n"));
    QString cause;
    {
        const PanneEcriture panne(0);
        try {
            LancerConversion(p, etat, hote, Moment);
        } catch (const Erreur& erreur) {
            cause = erreur.cause();
        }
    }
    EXPECT_TRUE(cause.contains(QStringLiteral("VCards"))) << cause.toStdString();
    EXPECT_FALSE(QFile::exists(p.destination));
    // without the full disk, the row is the failure
    cause.clear();
    try {
        LancerConversion(p, etat, hote, Moment);
    } catch (const Erreur& erreur) {
        cause = erreur.cause();
    }
    EXPECT_TRUE(cause.contains(QStringLiteral("Index"))) << cause.toStdString();
}

} // namespace
} // namespace onde
