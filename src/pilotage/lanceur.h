#pragma once

#include "books/outlook.h"
#include "conversion/annulation.h"
#include "conversion/extraction_lue.h"
#include "conversion/parametres.h"
#include "extraction/contact.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace onde {

// How far a piece of work is: `fait` of `total`. Told from the work's thread.
using AvancementTravail = std::function<void(qsizetype fait, qsizetype total)>;

// How a file written for the user ended: the class sheets, the list of contacts without
// e-mail.
enum class IssueFichier {
    Enregistre,
    Annule, // stopped when asked: the file is as it was
    Echec,  // `erreur`, and what lies under it in `cause`
};
struct ResultatFichier {
    IssueFichier issue = IssueFichier::Echec;
    QString chemin;
    QString erreur;
    QString cause;
};

// How the contacts for Outlook ended: the file, and once written what it holds.
struct ResultatOutlook {
    ResultatFichier fichier;
    CibleOutlook cible = CibleOutlook::Francais;
    qsizetype contacts = 0;
    QStringList abimes; // the contacts whose names Windows-1252 damages
};

// What the user is told of a file whose writing was stopped.
QString MessageFichierAnnule();

// Runs one piece of work at a time off the thread that owns it (the window's), and hands
// its outcome back on that thread. It never touches a widget nor waits for its owner's
// thread: progress and results are posted to it. Destroyed while busy, it asks the work
// to stop and waits for its end; nothing it would have delivered is delivered.
class Lanceur : public QObject {
    Q_OBJECT

public:
    explicit Lanceur(QObject* parent = nullptr);
    ~Lanceur() override;
    Lanceur(const Lanceur&) = delete;
    Lanceur& operator=(const Lanceur&) = delete;

    // From the call that starts a work to the delivery of its outcome.
    bool occupe() const { return m_occupe; }

    // The generic entry: `travail(annulation, avancement)` runs on a thread of its own,
    // looks at the stop between its steps and tells how far it is; its value is handed to
    // `suite` on this object's thread, then termine() is emitted. What it raises is told
    // by echec(). False, and nothing started, while busy or when no thread can be had.
    template <typename Resultat>
    bool lancer(std::function<Resultat(const Annulation&, const AvancementTravail&)> travail,
                std::function<void(Resultat)> suite) {
        return demarrer([travail = std::move(travail), suite = std::move(suite)](
                            const Annulation& annulation,
                            const AvancementTravail& avancement) -> std::function<void()> {
            Resultat resultat = travail(annulation, avancement);
            return [suite, resultat = std::move(resultat)]() mutable {
                if (suite)
                    suite(std::move(resultat));
            };
        });
    }

    // A conversion run (LancerConversion), on the extraction read beforehand when given;
    // conversionTerminee() brings its result, IssueRun::Annulee when stopped.
    bool lancerConversion(const ParametresRun& parametres,
                          std::optional<ExtractionLue> extraction = std::nullopt,
                          const Horloge& horloge = HeureLocale);
    // The class sheets of `extraction` to `destination`, one sheet per class book of the
    // run `parametres` would make (CarnetsDesFiches); fichesTerminees() brings the outcome.
    // The owner's application must be a QGuiApplication.
    bool lancerFiches(const ParametresRun& parametres, ExtractionLue extraction, QDate date,
                      const QString& destination);
    // The list of contacts without e-mail to `chemin` (EnregistrerListeSansMél);
    // listeTerminee() brings the outcome (moc reads no accent in a signal's name).
    bool lancerListeSansMél(std::vector<TParent> contacts, const QString& chemin);
    // The contacts of the vCard book that `parametres` would make from `extraction`, for
    // `cible`, to `chemin` (EcrireContactsOutlook); outlookTermine() brings the outcome.
    bool lancerOutlook(const ParametresRun& parametres, ExtractionLue extraction,
                       CibleOutlook cible, const QString& chemin);

    // From the work's thread: how the work is going, in words, when a count does not say
    // it (a server that asks to wait); etat() brings it on this object's thread.
    void direEtat(const QString& texte);

public slots:
    // Asks the work to stop; its outcome still comes, saying so. Nothing while idle.
    void annuler();

signals:
    void avancement(qsizetype fait, qsizetype total);
    void etat(const QString& texte);
    void conversionTerminee(const onde::ResultatRun& resultat);
    void fichesTerminees(const onde::ResultatFichier& resultat);
    void listeTerminee(const onde::ResultatFichier& resultat);
    void outlookTermine(const onde::ResultatOutlook& resultat);
    // A work's exception, in words: the work is over.
    void echec(const QString& message);
    // After every work, its outcome delivered: occupe() is false again.
    void termine();

private slots:
    // A work's progress, on this object's thread.
    void montrerAvancement(qsizetype fait, qsizetype total);
    void montrerEtat(const QString& texte);

private:
    // The work returns what is to be done on this object's thread with its value.
    using TravailEfface =
        std::function<std::function<void()>(const Annulation&, const AvancementTravail&)>;
    bool demarrer(TravailEfface travail);
    void finir();

    bool m_occupe = false;
    std::shared_ptr<Annulation> m_annulation;
    std::thread m_fil;
};

} // namespace onde
