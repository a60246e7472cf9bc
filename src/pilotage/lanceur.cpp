#include "pilotage/lanceur.h"

#include "books/liste_sans_mel.h"
#include "conversion/contacts_outlook.h"
#include "conversion/conversion.h"
#include "conversion/par_classe.h"
#include "fiches/fiches_classes.h"
#include "platform/erreur.h"

#include <QFileInfo>
#include <QMetaObject>

#include <exception>
#include <system_error>

namespace onde {

namespace {

// A failure of a file's work, as the window shows it.
ResultatFichier EchecFichier(const QString& chemin, const std::exception& erreur) {
    ResultatFichier r;
    r.chemin = chemin;
    if (const auto* notre = dynamic_cast<const Erreur*>(&erreur)) {
        r.erreur = notre->message();
        r.cause = notre->cause();
    } else {
        r.erreur = QString::fromLocal8Bit(erreur.what());
        r.cause = r.erreur;
    }
    return r;
}

} // namespace

QString MessageFichierAnnule() {
    return QStringLiteral("Enregistrement annulé : le fichier n'a pas été modifié.");
}

Lanceur::Lanceur(QObject* parent) : QObject(parent) {
    // for the owner's own queued connections to the results
    qRegisterMetaType<onde::ResultatRun>();
    qRegisterMetaType<onde::ResultatFichier>();
    qRegisterMetaType<onde::ResultatOutlook>();
    // the progress's arguments, by the name the posted call gives them
    qRegisterMetaType<qsizetype>("qsizetype");
}

Lanceur::~Lanceur() {
    if (m_occupe)
        m_annulation->annuler();
    // the work's last posts are dropped with this object
    if (m_fil.joinable())
        m_fil.join();
}

void Lanceur::annuler() {
    if (m_occupe)
        m_annulation->annuler();
}

bool Lanceur::demarrer(TravailEfface travail) {
    if (m_occupe)
        return false;
    // the thread of the work before, which ended with its last post
    if (m_fil.joinable())
        m_fil.join();
    auto annulation = std::make_shared<Annulation>();
    try {
        m_fil = std::thread([this, annulation, travail = std::move(travail)] {
            // Posted, never awaited: this object outlives the thread (its destructor joins
            // it), and what is still queued when it goes is dropped with it. The numbers
            // travel as the call's arguments, which Qt copies under its own lock: nothing
            // of this thread's is read on the other before the thread ends.
            const AvancementTravail avancer = [this](qsizetype fait, qsizetype total) {
                QMetaObject::invokeMethod(this, "montrerAvancement", Qt::QueuedConnection,
                                          Q_ARG(qsizetype, fait), Q_ARG(qsizetype, total));
            };
            std::function<void()> suite;
            std::optional<QString> echoue;
            try {
                suite = travail(*annulation, avancer);
            } catch (const Erreur& erreur) {
                echoue = erreur.cause() == erreur.message()
                             ? erreur.message()
                             : erreur.message() + QLatin1Char('\n') + erreur.cause();
            } catch (const std::exception& erreur) {
                echoue = QString::fromLocal8Bit(erreur.what());
            } catch (...) {
                echoue = QStringLiteral("Erreur inattendue.");
            }
            QMetaObject::invokeMethod(
                this,
                [this, suite = std::move(suite), echoue = std::move(echoue)] {
                    finir();
                    if (echoue)
                        emit echec(*echoue);
                    else if (suite)
                        suite();
                    emit termine();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_annulation = std::move(annulation);
    m_occupe = true;
    return true;
}

void Lanceur::montrerAvancement(qsizetype fait, qsizetype total) {
    emit avancement(fait, total);
}

void Lanceur::direEtat(const QString& texte) {
    // posted as the progress is: this object outlives the work's thread
    QMetaObject::invokeMethod(this, "montrerEtat", Qt::QueuedConnection, Q_ARG(QString, texte));
}

void Lanceur::montrerEtat(const QString& texte) {
    emit etat(texte);
}

void Lanceur::finir() {
    // the thread's last step was the post that brought us here
    if (m_fil.joinable())
        m_fil.join();
    m_occupe = false;
}

bool Lanceur::lancerConversion(const ParametresRun& parametres,
                               std::optional<ExtractionLue> extraction, const Horloge& horloge) {
    return lancer<ResultatRun>(
        [parametres, extraction = std::move(extraction),
         horloge](const Annulation& annulation, const AvancementTravail& avancer) mutable {
            if (extraction)
                return LancerConversion(parametres, std::move(*extraction), avancer, horloge,
                                        &annulation);
            return LancerConversion(parametres, avancer, horloge, &annulation);
        },
        [this](ResultatRun resultat) { emit conversionTerminee(resultat); });
}

bool Lanceur::lancerFiches(const ParametresRun& parametres, ExtractionLue extraction, QDate date,
                           const QString& destination) {
    return lancer<ResultatFichier>(
        [parametres, extraction = std::move(extraction), date,
         destination](const Annulation& annulation, const AvancementTravail& avancer) {
            ResultatFichier r;
            r.chemin = destination;
            try {
                if (!QFileInfo::exists(parametres.source))
                    throw ErreurFichier::Ouverture(parametres.source);
                if (extraction.echecLecture)
                    std::rethrow_exception(extraction.echecLecture);
                // one sheet per class book, as the command line makes them
                const bool fait =
                    !annulation.demandee() &&
                    EnregistrerFichesClasses(extraction.type(), extraction.lignes,
                                             extraction.reconnaissance.séparateur, date,
                                             destination, CarnetsDesFiches(parametres, extraction),
                                             [&](qsizetype faites, qsizetype total) {
                                                 avancer(faites, total);
                                                 return !annulation.demandee();
                                             });
                r.issue = fait ? IssueFichier::Enregistre : IssueFichier::Annule;
            } catch (const std::exception& erreur) {
                r = EchecFichier(destination, erreur);
            }
            return r;
        },
        [this](ResultatFichier resultat) { emit fichesTerminees(resultat); });
}

bool Lanceur::lancerListeSansMél(std::vector<TParent> contacts, const QString& chemin) {
    return lancer<ResultatFichier>(
        [contacts = std::move(contacts), chemin](const Annulation& annulation,
                                                 const AvancementTravail& avancer) {
            ResultatFichier r;
            r.chemin = chemin;
            // written whole or not at all, in one piece: a stop is heard before it only
            avancer(0, 1);
            if (annulation.demandee()) {
                r.issue = IssueFichier::Annule;
                return r;
            }
            try {
                EnregistrerListeSansMél(chemin, contacts);
                r.issue = IssueFichier::Enregistre;
            } catch (const std::exception& erreur) {
                r = EchecFichier(chemin, erreur);
            }
            avancer(1, 1);
            return r;
        },
        [this](ResultatFichier resultat) { emit listeTerminee(resultat); });
}

bool Lanceur::lancerOutlook(const ParametresRun& parametres, ExtractionLue extraction,
                            CibleOutlook cible, const QString& chemin) {
    return lancer<ResultatOutlook>(
        [parametres, extraction = std::move(extraction), cible,
         chemin](const Annulation& annulation, const AvancementTravail& avancer) {
            ResultatOutlook r;
            r.cible = cible;
            r.fichier.chemin = chemin;
            // one walk of the rows and one file: a stop is heard before them only
            avancer(0, 1);
            if (annulation.demandee()) {
                r.fichier.issue = IssueFichier::Annule;
                return r;
            }
            try {
                const BilanOutlook bilan =
                    EcrireContactsOutlook(parametres, extraction, cible, chemin);
                r.contacts = bilan.contacts;
                r.abimes = bilan.abimes;
                r.fichier.issue = IssueFichier::Enregistre;
            } catch (const std::exception& erreur) {
                r.fichier = EchecFichier(chemin, erreur);
            }
            avancer(1, 1);
            return r;
        },
        [this](ResultatOutlook resultat) { emit outlookTermine(resultat); });
}

} // namespace onde
