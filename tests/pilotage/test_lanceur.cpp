// The launcher: work off the owner's thread, its progress and outcome back on it, a stop
// that publishes nothing, a second start refused while busy, a clean end while busy. Where
// a stop must land at a given step, the work waits there for it: no test counts on time.

#include "pilotage/lanceur.h"

#include "appli_graphique.h"
#include "books/liste_sans_mel.h"
#include "books/outlook.h"
#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "fiches/fiches_classes.h"
#include "fichiers.h"
#include "run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace onde {
namespace {

using namespace essai;

class Pilotage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dossier.isValid()); }

    // Handles the owner's events until the launcher is idle again.
    static void Attendre(const Lanceur& lanceur) {
        while (lanceur.occupe())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    // A single LDIF book from `rangees` responsables, in the temporary folder.
    ParametresRun Run(int rangees) {
        ParametresRun p;
        p.source = dossier.filePath(QStringLiteral("extraction.csv"));
        EXPECT_TRUE(EcrireOctets(p.source, Responsables(rangees)));
        p.destination = dossier.filePath(QStringLiteral("carnet.ldif"));
        p.outDir = dossier.path();
        p.dossierCourant = dossier.path();
        p.encodage = Encodage::Utf8;
        p.fils = 1;
        return p;
    }

    QTemporaryDir dossier;
};

// A work that waits until it is asked to stop.
int JusquALArret(const Annulation& annulation, const AvancementTravail&) {
    while (!annulation.demandee())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return -1;
}

TEST_F(Pilotage, ResultatEtAvancementSurLeFilDuProprietaire) {
    Lanceur lanceur;
    std::vector<std::pair<qsizetype, qsizetype>> avancements;
    QObject::connect(&lanceur, &Lanceur::avancement, [&](qsizetype fait, qsizetype total) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        avancements.emplace_back(fait, total);
    });
    int termines = 0;
    QObject::connect(&lanceur, &Lanceur::termine, [&] {
        EXPECT_FALSE(lanceur.occupe());
        ++termines;
    });
    std::atomic<QThread*> filDuTravail{nullptr};
    std::optional<int> resultat;
    ASSERT_TRUE(lanceur.lancer<int>(
        [&](const Annulation&, const AvancementTravail& avancer) {
            filDuTravail = QThread::currentThread();
            for (qsizetype i = 1; i <= 3; ++i)
                avancer(i, 3);
            return 42;
        },
        [&](int valeur) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            // every progress told before the outcome comes before it
            EXPECT_EQ(avancements.size(), size_t(3));
            resultat = valeur;
        }));
    EXPECT_TRUE(lanceur.occupe());
    Attendre(lanceur);
    EXPECT_EQ(resultat, 42);
    EXPECT_EQ(termines, 1);
    EXPECT_NE(filDuTravail.load(), qApp->thread());
    const std::vector<std::pair<qsizetype, qsizetype>> attendus = {{1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(avancements, attendus);
}

TEST_F(Pilotage, UneConversionEntiere) {
    const ParametresRun p = Run(5000);
    Lanceur lanceur;
    std::optional<ResultatRun> resultat;
    QObject::connect(&lanceur, &Lanceur::conversionTerminee,
                     [&](const ResultatRun& r) { resultat = r; });
    qsizetype avancements = 0;
    QObject::connect(&lanceur, &Lanceur::avancement, [&] { ++avancements; });
    ASSERT_TRUE(lanceur.lancerConversion(p, LireExtraction(p.source), Moment));
    Attendre(lanceur);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->issue, IssueRun::Terminee);
    EXPECT_EQ(resultat->contactsTrouvés, 5000);
    EXPECT_EQ(resultat->carnets, QStringList{p.destination});
    EXPECT_GE(avancements, 2);
}

// Stopped while it writes the book: the old book stays, and the outcome says so.
TEST_F(Pilotage, UneConversionArreteeNePublieRien) {
    const ParametresRun p = Run(5000);
    ASSERT_TRUE(EcrireOctets(p.destination, "ancien carnet\r\n"));
    const auto avant = Arbre(dossier.path());
    Lanceur lanceur;
    std::optional<ResultatRun> resultat;
    QObject::connect(&lanceur, &Lanceur::conversionTerminee,
                     [&](const ResultatRun& r) { resultat = r; });
    // the run's clock, read for each entry, holds it until the stop is asked for
    std::atomic<bool> arretDemande{false};
    const Horloge retenue = [&] {
        while (!arretDemande)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Moment();
    };
    ASSERT_TRUE(lanceur.lancerConversion(p, std::nullopt, retenue));
    lanceur.annuler();
    arretDemande = true;
    Attendre(lanceur);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->issue, IssueRun::Annulee);
    EXPECT_EQ(resultat->messages, QStringList{MessageRunAnnule()});
    EXPECT_EQ(Arbre(dossier.path()), avant);
}

// Destroyed while a run works: the run is stopped, its outcome never delivered, nothing
// published, and the thread ended.
TEST_F(Pilotage, DetruitPendantUnRun) {
    const ParametresRun p = Run(5000);
    const auto avant = Arbre(dossier.path());
    auto lanceur = std::make_unique<Lanceur>();
    std::atomic<bool> progres{false};
    std::optional<IssueRun> issue;
    bool livre = false;
    ASSERT_TRUE(lanceur->lancer<ResultatRun>(
        [&](const Annulation& annulation, const AvancementTravail& avancer) {
            // the run waits at its first progress until it is stopped
            const ResultatRun r = LancerConversion(
                p,
                [&](qsizetype fait, qsizetype total) {
                    avancer(fait, total);
                    progres = true;
                    JusquALArret(annulation, avancer);
                },
                Moment, &annulation);
            issue = r.issue;
            return r;
        },
        [&](ResultatRun) { livre = true; }));
    while (!progres)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lanceur.reset();
    // what the thread posted went with the launcher
    QCoreApplication::processEvents();
    EXPECT_FALSE(livre);
    EXPECT_EQ(issue, IssueRun::Annulee);
    EXPECT_EQ(Arbre(dossier.path()), avant);
}

TEST_F(Pilotage, DeuxiemeDepartRefuseTantQuOccupe) {
    const ParametresRun p = Run(10);
    Lanceur lanceur;
    std::vector<int> resultats;
    const auto garder = [&](int valeur) { resultats.push_back(valeur); };
    ASSERT_TRUE(lanceur.lancer<int>(JusquALArret, garder));
    EXPECT_FALSE(
        lanceur.lancer<int>([](const Annulation&, const AvancementTravail&) { return 1; }, garder));
    EXPECT_FALSE(lanceur.lancerConversion(p));
    EXPECT_FALSE(lanceur.lancerListeSansMél({}, dossier.filePath(QStringLiteral("sans_mel.csv"))));
    EXPECT_FALSE(QFile::exists(p.destination));
    lanceur.annuler();
    Attendre(lanceur);
    EXPECT_EQ(resultats, std::vector<int>{-1});
    // free again once the outcome is delivered
    ASSERT_TRUE(
        lanceur.lancer<int>([](const Annulation&, const AvancementTravail&) { return 2; }, garder));
    Attendre(lanceur);
    EXPECT_EQ(resultats, (std::vector<int>{-1, 2}));
}

TEST_F(Pilotage, UneExceptionDuTravailEstDite) {
    Lanceur lanceur;
    QString message;
    QObject::connect(&lanceur, &Lanceur::echec, [&](const QString& m) { message = m; });
    bool livre = false;
    ASSERT_TRUE(lanceur.lancer<int>(
        [](const Annulation&, const AvancementTravail&) -> int {
            throw Erreur(QStringLiteral("Le carnet en ligne ne répond pas."));
        },
        [&](int) { livre = true; }));
    Attendre(lanceur);
    EXPECT_FALSE(livre);
    EXPECT_EQ(message, QStringLiteral("Le carnet en ligne ne répond pas."));
}

// --- The files written for the user --------------------------------------------------

TEST_F(Pilotage, FichesDeClasseHorsDuFilDuProprietaire) {
    ParametresRun p;
    p.source = QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv");
    p.destination = dossier.path();
    p.parClasse = true;
    const QString pdf = dossier.filePath(QStringLiteral("fiches_classes.pdf"));
    Lanceur lanceur;
    std::optional<ResultatFichier> resultat;
    QObject::connect(&lanceur, &Lanceur::fichesTerminees,
                     [&](const ResultatFichier& r) { resultat = r; });
    qsizetype classes = -1;
    QObject::connect(&lanceur, &Lanceur::avancement,
                     [&](qsizetype, qsizetype total) { classes = total; });
    ASSERT_TRUE(lanceur.lancerFiches(p, LireExtraction(p.source), QDate(2026, 12, 14), pdf));
    Attendre(lanceur);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->issue, IssueFichier::Enregistre) << resultat->cause.toStdString();
    EXPECT_EQ(resultat->chemin, pdf);
    EXPECT_TRUE(LireOctets(pdf).startsWith("%PDF-"));
    EXPECT_GT(classes, 0);
}

// The sheets' own stop, as the launcher asks it: at the first class, after the last one,
// the file is left as it was.
TEST_F(Pilotage, FichesArreteesLeFichierResteCommeAvant) {
    const ExtractionLue extraction =
        LireExtraction(QStringLiteral(ONDE_EXAMPLES "/eleves_repartis.csv"));
    const QString pdf = dossier.filePath(QStringLiteral("fiches_classes.pdf"));
    ASSERT_TRUE(EcrireOctets(pdf, "anciennes fiches"));
    for (const bool auDebut : {true, false}) {
        qsizetype classes = 0;
        const bool fait = EnregistrerFichesClasses(
            extraction.type(), extraction.lignes, extraction.reconnaissance.séparateur,
            QDate(2026, 12, 14), pdf, {}, [&](qsizetype faites, qsizetype total) {
                classes = total;
                return auDebut ? faites > 0 : faites < total;
            });
        EXPECT_FALSE(fait) << auDebut;
        EXPECT_GT(classes, 0);
        EXPECT_EQ(LireOctets(pdf), "anciennes fiches") << auDebut;
    }
}

struct CasListe {
    const char* nom;
    const char* fichier;
    IssueFichier issue;
};

void PrintTo(const CasListe& cas, std::ostream* flux) {
    *flux << cas.nom;
}

class ListeSansMel : public Pilotage, public ::testing::WithParamInterface<CasListe> {};

// Written off the owner's thread; a name it may not take is told in French and writes
// nothing.
TEST_P(ListeSansMel, Issue) {
    const CasListe& cas = GetParam();
    TParent contact;
    contact.nom = QStringLiteral("DURAND");
    contact.prénom = QStringLiteral("Hélène");
    const QString chemin = dossier.filePath(QLatin1String(cas.fichier));
    Lanceur lanceur;
    std::optional<ResultatFichier> resultat;
    QObject::connect(&lanceur, &Lanceur::listeTerminee,
                     [&](const ResultatFichier& r) { resultat = r; });
    ASSERT_TRUE(lanceur.lancerListeSansMél({contact}, chemin));
    Attendre(lanceur);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->issue, cas.issue);
    EXPECT_EQ(resultat->chemin, chemin);
    if (cas.issue == IssueFichier::Enregistre) {
        EXPECT_EQ(LireOctets(chemin), OctetsListeSansMél({contact}));
    } else {
        EXPECT_EQ(resultat->erreur,
                  QStringLiteral("La liste des contacts sans mél n'a pas été enregistrée.\n") +
                      MessageExtensionListeSansMél(chemin));
        EXPECT_FALSE(QFile::exists(chemin));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pilotage, ListeSansMel,
    ::testing::Values(CasListe{"Csv", "sans_mel.csv", IssueFichier::Enregistre},
                      CasListe{"ExtensionRefusee", "sans_mel.txt", IssueFichier::Echec}),
    [](const auto& info) { return std::string(info.param.nom); });

// The contacts for Outlook, off the owner's thread: the outcome says for which Outlook and
// how many, or why nothing was written.
TEST_F(Pilotage, ContactsOutlookHorsDuFilDuProprietaire) {
    ParametresRun p = Run(3);
    p.fiche.taille = TailleCarnet::Complet;
    const QString chemin = dossier.filePath(QStringLiteral("contacts_outlook.csv"));
    Lanceur lanceur;
    std::optional<ResultatOutlook> resultat;
    QObject::connect(&lanceur, &Lanceur::outlookTermine,
                     [&](const ResultatOutlook& r) { resultat = r; });
    ASSERT_TRUE(lanceur.lancerOutlook(p, LireExtraction(p.source), CibleOutlook::Web, chemin));
    EXPECT_FALSE(lanceur.lancerOutlook(p, LireExtraction(p.source), CibleOutlook::Web, chemin));
    Attendre(lanceur);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->fichier.issue, IssueFichier::Enregistre)
        << resultat->fichier.cause.toStdString();
    EXPECT_EQ(resultat->fichier.chemin, chemin);
    EXPECT_EQ(resultat->cible, CibleOutlook::Web);
    EXPECT_EQ(resultat->contacts, 3);
    EXPECT_TRUE(resultat->abimes.isEmpty());
    EXPECT_TRUE(LireOctets(chemin).startsWith("\xEF\xBB\xBFTitle,First Name,"));
    EXPECT_FALSE(QFile::exists(p.destination));

    // a folder that is not there: told in French, as the window shows it
    resultat.reset();
    ASSERT_TRUE(lanceur.lancerOutlook(p, LireExtraction(p.source), CibleOutlook::Francais,
                                      dossier.filePath(QStringLiteral("absent/o.csv"))));
    Attendre(lanceur);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->fichier.issue, IssueFichier::Echec);
    EXPECT_TRUE(resultat->fichier.erreur.startsWith(
        QStringLiteral("Les contacts pour Outlook n'ont pas été enregistrés.\n")))
        << resultat->fichier.erreur.toStdString();
}

} // namespace
} // namespace onde
