// The usage check the two front ends share: which problem, and which path it concerns.

#include "conversion/verification.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace onde {

void PrintTo(const Probleme& p, std::ostream* os) {
    *os << '{' << int(p.nature) << ", " << p.chemin.toStdString() << '}';
}

namespace {

enum class Question { Parametres, FormatNomme };

// Paths are relative to a folder holding extraction.csv, an empty folder "dossier", and
// "lien.csv", a symbolic link to the extraction.
struct CasUsage {
    const char* nom;
    Question question;
    const char* source;
    const char* destination; // "" for an empty destination
    const char* extension = ".ldif";
    bool parClasse = false;
    bool liste = false;
    bool regrouper = false;
    bool nomEnfant = false;
    std::optional<ProblemeUsage> attendu = std::nullopt;
    const char* cheminAttendu = ""; // the path the problem concerns, "" for none
};

class Usage : public ::testing::TestWithParam<CasUsage> {
protected:
    QString chemin(const char* relatif) const {
        return *relatif ? QDir::toNativeSeparators(m_dossier.filePath(QString::fromUtf8(relatif)))
                        : QString();
    }
    void SetUp() override {
        ASSERT_TRUE(m_dossier.isValid());
        QFile extraction(m_dossier.filePath(QStringLiteral("extraction.csv")));
        ASSERT_TRUE(extraction.open(QIODevice::WriteOnly));
        extraction.write("Civilité;Nom\r\n");
        extraction.close();
        ASSERT_TRUE(QDir(m_dossier.path()).mkdir(QStringLiteral("dossier")));
#ifndef Q_OS_WIN
        ASSERT_TRUE(QFile::link(m_dossier.filePath(QStringLiteral("extraction.csv")),
                                m_dossier.filePath(QStringLiteral("lien.csv"))));
#endif
    }
    QTemporaryDir m_dossier;
};

TEST_P(Usage, ProblemeEtChemin) {
    const CasUsage& cas = GetParam();
#ifdef Q_OS_WIN
    if (QByteArray(cas.destination).contains("lien"))
        GTEST_SKIP() << "lien symbolique : sous Linux seulement";
#endif
    ParametresRun p;
    p.dossierCourant = chemin(".");
    p.source = chemin(cas.source);
    p.destination = chemin(cas.destination);
    p.extension = QString::fromUtf8(cas.extension);
    p.parClasse = cas.parClasse;
    p.listeDiffusion = cas.liste;
    p.regrouper = cas.regrouper;
    p.fiche.nomEnfant = cas.nomEnfant;
    const std::optional<Probleme> obtenu =
        cas.question == Question::Parametres ? VerifierParametres(p) : VerifierFormatNomme(p);
    std::optional<Probleme> attendu;
    if (cas.attendu)
        attendu = Probleme{*cas.attendu, chemin(cas.cheminAttendu)};
    EXPECT_EQ(obtenu, attendu);
}

using enum ProblemeUsage;
constexpr Question P = Question::Parametres;
constexpr Question F = Question::FormatNomme;

INSTANTIATE_TEST_SUITE_P(
    Verification, Usage,
    ::testing::Values(CasUsage{.nom = "Accepte",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "carnet.ldif"},
                      CasUsage{.nom = "DestinationVide",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "",
                               .attendu = DestinationVide},
                      CasUsage{.nom = "RegrouperEtNomEnfant",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "carnet.ldif",
                               .regrouper = true,
                               .nomEnfant = true,
                               .attendu = OptionsExclusives},
                      CasUsage{.nom = "CarnetDossier",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "dossier",
                               .attendu = DestinationDossier,
                               .cheminAttendu = "dossier"},
                      CasUsage{.nom = "ParClasseDansUnDossier",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "dossier",
                               .parClasse = true},
                      CasUsage{.nom = "ParClasseDossierAVenir",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "classes",
                               .parClasse = true},
                      CasUsage{.nom = "ParClasseSurUnFichier",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "extraction.csv",
                               .parClasse = true,
                               .attendu = DestinationPasDossier,
                               .cheminAttendu = "extraction.csv"},
                      CasUsage{.nom = "ListeEnVcf",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "carnet.vcf",
                               .liste = true,
                               .attendu = ListeHorsLdif,
                               .cheminAttendu = "carnet.vcf"},
                      CasUsage{.nom = "ListeSansExtensionEnVcf",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "carnet",
                               .extension = ".vcf",
                               .liste = true,
                               .attendu = ListeHorsLdif,
                               .cheminAttendu = "carnet"},
                      CasUsage{.nom = "ExtractionAbsente",
                               .question = P,
                               .source = "absente.csv",
                               .destination = "carnet.ldif",
                               .attendu = ExtractionIntrouvable,
                               .cheminAttendu = "absente.csv"},
                      CasUsage{.nom = "ExtractionDossier",
                               .question = P,
                               .source = "dossier",
                               .destination = "carnet.ldif",
                               .attendu = ExtractionDossier,
                               .cheminAttendu = "dossier"},
                      // the book must not replace the extraction, however its path is written
                      CasUsage{.nom = "CarnetSurExtraction",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "extraction.csv",
                               .attendu = CarnetEgalExtraction,
                               .cheminAttendu = "extraction.csv"},
                      CasUsage{.nom = "CarnetSurExtractionParDetour",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "dossier/../extraction.csv",
                               .attendu = CarnetEgalExtraction,
                               .cheminAttendu = "dossier/../extraction.csv"},
                      CasUsage{.nom = "CarnetSurExtractionParLien",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "lien.csv",
                               .attendu = CarnetEgalExtraction,
                               .cheminAttendu = "lien.csv"},
// letter case: one file on Windows, two elsewhere
#ifdef Q_OS_WIN
                      CasUsage{.nom = "CarnetSurExtractionEnMajuscules",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "EXTRACTION.CSV",
                               .attendu = CarnetEgalExtraction,
                               .cheminAttendu = "EXTRACTION.CSV"},
#else
                      CasUsage{.nom = "CarnetSurExtractionEnMajuscules",
                               .question = P,
                               .source = "extraction.csv",
                               .destination = "EXTRACTION.CSV"},
#endif
                      // the format named against the book's own extension
                      CasUsage{.nom = "FormatLdifVersLdif",
                               .question = F,
                               .source = "extraction.csv",
                               .destination = "carnet.LDIF"},
                      CasUsage{.nom = "FormatLdifVersTxt",
                               .question = F,
                               .source = "extraction.csv",
                               .destination = "carnet.txt",
                               .attendu = FormatLdifContraire,
                               .cheminAttendu = "carnet.txt"},
                      CasUsage{.nom = "FormatVcfVersLdif",
                               .question = F,
                               .source = "extraction.csv",
                               .destination = "carnet.ldif",
                               .extension = ".vcf",
                               .attendu = FormatVcfContraire,
                               .cheminAttendu = "carnet.ldif"},
                      CasUsage{.nom = "FormatVcfSansExtension",
                               .question = F,
                               .source = "extraction.csv",
                               .destination = "carnet",
                               .extension = ".vcf"},
                      CasUsage{.nom = "FormatVersUnDossier",
                               .question = F,
                               .source = "extraction.csv",
                               .destination = "dossier"},
                      CasUsage{.nom = "FormatParClasse",
                               .question = F,
                               .source = "extraction.csv",
                               .destination = "dossier.ldif",
                               .extension = ".vcf",
                               .parClasse = true}),
    [](const ::testing::TestParamInfo<CasUsage>& info) { return std::string(info.param.nom); });

} // namespace
} // namespace onde
