// Share modes: what the program reads, others may read but not write meanwhile, and a
// file that another program is writing does not load; the book being written may be
// read by others, never written.

#include "ligne_commande.h"

#include "fichiers.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <qt_windows.h>

namespace onde {
namespace {

// A handle as another program holds it.
class Poignee {
public:
    // The file must already exist: OPEN_EXISTING creates nothing. The error code is taken right
    // after CreateFileW, before another call can replace it.
    Poignee(const QString& chemin, DWORD acces, DWORD partage)
        : m_h(CreateFileW(
              reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(chemin).utf16()), acces,
              partage, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          m_erreur(m_h == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
    ~Poignee() {
        if (ouverte())
            CloseHandle(m_h);
    }
    // A copy would close the same handle twice.
    Poignee(const Poignee&) = delete;
    Poignee& operator=(const Poignee&) = delete;
    bool ouverte() const { return m_h != INVALID_HANDLE_VALUE; }
    DWORD erreur() const { return m_erreur; }

private:
    // Declared before m_erreur, and so initialised first: m_erreur is computed from it.
    HANDLE m_h;
    DWORD m_erreur;
};

constexpr DWORD PartageTout = FILE_SHARE_READ | FILE_SHARE_WRITE;

// `acces` is what the other program asks for itself, `partage` what it leaves to others. Windows
// checks both ways: each opening must be allowed by the share modes of the handles already open.
struct CasAutreProgramme {
    const char* nom;
    DWORD acces;
    DWORD partage;
    bool charge; // does the source still load?
};

// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const CasAutreProgramme& cas, std::ostream* os) {
    *os << cas.nom;
}

class SourceTenue : public ::testing::TestWithParam<CasAutreProgramme> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        source = QDir::toNativeSeparators(dossier.filePath(QStringLiteral("responsables.csv")));
        ASSERT_TRUE(
            QFile::copy(essai::Donnee(QStringLiteral("conversion/responsables.csv")), source));
        // what loads with nobody else holding the file
        attendues = Texte(ChargerLignes(source));
        // An empty list would make the comparison prove nothing, and first() needs an element.
        ASSERT_FALSE(attendues.isEmpty());
    }
    static QStringList Texte(const Lignes& lignes) {
        QStringList texte;
        for (qsizetype i = 0; i < lignes.size(); ++i)
            texte << lignes[i].toString();
        return texte;
    }
    QTemporaryDir dossier;
    QString source;
    QStringList attendues;
};

TEST_P(SourceTenue, SeLitSeulementSiPersonneNEcrit) {
    const CasAutreProgramme& c = GetParam();
    // Held until the test ends, so every load below, and the command line too, meets it.
    const Poignee autre(source, c.acces, c.partage);
    ASSERT_TRUE(autre.ouverte()) << autre.erreur();
    const QString message = QStringLiteral("Impossible d'ouvrir le fichier « %1 ».").arg(source);
    if (c.charge) {
        EXPECT_EQ(Texte(ChargerLignes(source)), attendues);
        EXPECT_EQ(ChargerPremiereLigne(source), attendues.first());
        return;
    }
    try {
        ChargerLignes(source);
        // Reached only if nothing was thrown; it records the failure and lets the remaining checks
        // run.
        ADD_FAILURE() << "chargée malgré l'autre programme";
    } catch (const ErreurFichier& e) {
        EXPECT_EQ(e.message(), message);
    }
    try {
        ChargerPremiereLigne(source);
        ADD_FAILURE() << "première ligne lue malgré l'autre programme";
    } catch (const ErreurFichier& e) {
        EXPECT_EQ(e.message(), message);
    }

    // onde2carnet says so, and writes nothing
    QString sortie, erreurs;
    QTextStream fluxSortie(&sortie), fluxErreurs(&erreurs);
    const int code = cli::ExecuterLigneCommande(
        {QStringLiteral("onde2carnet"), source, dossier.filePath(QStringLiteral("carnet.ldif"))},
        fluxSortie, fluxErreurs);
    fluxErreurs.flush();
    EXPECT_EQ(code, cli::SortieEchec);
    EXPECT_EQ(erreurs, message + QLatin1Char('\n'));
    // Only the source remains: neither the book nor a temporary file beside it, hidden files
    // included.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("responsables.csv")});
}

// "TableurOuvert" lets others read, yet the load fails: the handle has write access, which the
// loader's own opening does not share. "LecteurSeul" forbids only writing, so it hinders nothing.
// The names become part of the test names and must stay unique, without spaces or accents.
INSTANTIATE_TEST_SUITE_P(
    Windows, SourceTenue,
    ::testing::Values(CasAutreProgramme{"LecteurPartageant", GENERIC_READ, PartageTout, true},
                      CasAutreProgramme{"LecteurSeul", GENERIC_READ, FILE_SHARE_READ, true},
                      CasAutreProgramme{"TableurOuvert", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ, false},
                      CasAutreProgramme{"EcrivainPartageant", GENERIC_WRITE, PartageTout, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// The book is written into a temporary file beside it, held open until it takes the
// book's place.
TEST(CarnetEnCours, LisibleParLesAutresJamaisModifiable) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    FichierRemplace carnet(dossier.filePath(QStringLiteral("carnet.ldif")));
    carnet.ecrire(QByteArray(300 * 1024, 'x')); // past the buffer: on the disk
    const QStringList temporaires =
        QDir(dossier.path())
            .entryList({QStringLiteral(".carnet.ldif.*")}, QDir::Files | QDir::Hidden);
    // Stops here if there is no temporary file, since first() below needs one.
    ASSERT_EQ(temporaires.size(), 1);
    const QString enCours = dossier.filePath(temporaires.first());

    {
        // The reader must share writing, because the book's handle is already open for it; with
        // FILE_SHARE_READ alone this opening would be refused.
        const Poignee lecteur(enCours, GENERIC_READ, PartageTout);
        EXPECT_TRUE(lecteur.ouverte()) << lecteur.erreur();
        // `lecteur` and this opening both share writing, so the refusal can only come from the
        // book's own handle.
        const Poignee ecrivain(enCours, GENERIC_WRITE, PartageTout);
        EXPECT_FALSE(ecrivain.ouverte());
        EXPECT_EQ(ecrivain.erreur(), DWORD(ERROR_SHARING_VIOLATION));
        // Qt's own opening, which shares everything, meets the same refusal
        QFile parQt(enCours);
        EXPECT_TRUE(parQt.open(QIODevice::ReadOnly));
        QFile parQtEnEcriture(enCours);
        EXPECT_FALSE(parQtEnEcriture.open(QIODevice::WriteOnly | QIODevice::Append));
    }
    // The block above has closed the other handles by now; one left open without delete sharing
    // could prevent the file from being renamed.
    carnet.valider();
    // All 307200 bytes must be found under the final name.
    EXPECT_EQ(essai::LireOctets(carnet.chemin()).size(), 300 * 1024);
}

} // namespace
} // namespace onde
