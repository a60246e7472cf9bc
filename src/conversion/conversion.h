#pragma once

#include "books/carnet.h"
#include "books/options.h"
#include "conversion/hote.h"
#include "conversion/parametres.h"
#include "extraction/contact.h"
#include "platform/lignes.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace onde {

enum class IssueRun {
    NonReconnue,    // unrecognised extraction: its message was shown
    SourceDisparue, // the source vanished after recognition: nothing shown
    AucunContact,   // the no-contact message was shown
    Terminee,       // the summary was shown
};

struct BilanRun {
    IssueRun issue = IssueRun::NonReconnue;
    qint32 contactsTrouvés = 0;
    qint32 contactsSansMél = 0;
    // Contacts written into the contact of the same parent (one contact per parent).
    qint32 contactsRegroupés = 0;
    // The contacts without e-mail, as the summary gave them, when they were asked for.
    std::vector<TParent> sansMél;
};

// The messages a run shows, for the hosts that sort them (the command line).
QString MessageExtractionNonReconnue();
QString MessageAucunContact();
QString MessageMelsInfructueux();
// "Traitement terminé.\n\n" and the counts; with one contact per parent, a line for the
// contacts merged, when there are any.
QString MessageBilan(qint32 trouvés, qint32 sansMél, bool garderSansMél, qint32 regroupés = 0);
// The one message of a failed run.
QString MessageEchecRun(const QString& source);

// The caption the run button shows while a run is under way.
inline constexpr char16_t LegendeTraitementEnCours[] = u"Traitement en cours...";

// Would the book `unCarnet` replace the extraction `source`? True when the book has no
// folder part and equals the source's file-name part exactly, or when both texts are
// equal once upper-cased by the user's locale. The window, the command line and the
// per-class books all ask this one question.
bool FichiersIdentiques(const QString& unCarnet, const QString& source);
// What the user is told when they would.
QString MessageCarnetEgalExtraction();

// The sink's own count of a contact handed to it: every contact is found, those without
// e-mail counted apart. True when the contact is to be written (it has an e-mail, or
// contacts without one are kept).
bool CompterContact(const TParent& contact, bool garderSansMél, qint32& trouvés, qint32& sansMél);

// The run's contact sink, told which book the rows handed to it next belong to.
class PuitsRun : public PuitsContacts {
public:
    virtual void DesignerCarnet(Carnet& carnet) = 0;
};

class Aiguillage;
class Regroupement;

// One conversion run, from recognition to the summary. The window's run button and
// the command line both drive it.
class Conversion : private PuitsRun {
public:
    Conversion(const ParametresRun& parametres, EtatRun& etat, HoteRun& hote,
               Horloge horloge = HeureLocale);

    // Raises Erreur("Erreur à l'encodage du fichier " + source) for any failure once the
    // run is under way; a failure of recognition itself goes up unchanged.
    // In per-class mode the destination names a folder, so it does not set `extension`.
    BilanRun Executer();

private:
    void EnregistrerContact(const TParent& contact) override;
    void DesignerCarnet(Carnet& carnet) override;

    // Writes every contact of the source and returns once the books are published.
    void Ecrire();
    void CarnetUnique(bool avecSuites, const QString& nomListe);
    // Every row of the source to the mapping, its contacts into the book `aiguillage`
    // chooses (the first one without it), in file order.
    void EcrireRangees(const std::vector<Carnet*>& carnets, Aiguillage* aiguillage,
                       bool avecSuites);
    // The same with one contact per parent: every row read first, then each book's
    // contacts written.
    void EcrireRegroupes(const std::vector<Carnet*>& carnets, Aiguillage* aiguillage,
                         bool avecSuites);
    // Every row on this thread, in file order, into this sink; `livreDeLaRangee` is told
    // each row's book first. Rows of no book are skipped.
    void Parcourir(Aiguillage* aiguillage, bool avecSuites,
                   const std::function<void(qsizetype)>& livreDeLaRangee);
    // One contact into the designated book, its card too.
    void EcrireContact(const TParent& contact);
    void VerifierOutDir();
    // Counts, before anything is written, how often each card will be written, so that
    // each is written once, with the contact met last.
    void Inventorier(Aiguillage* aiguillage);
    QString DossierVCards();

    const ParametresRun& m_p;
    EtatRun& m_etat;
    HoteRun& m_hote;
    Horloge m_horloge;
    Lignes m_lignes;
    TypeExtraction m_type = TypeExtraction::ExtractionInconnue;
    FormatCarnet m_format = FormatCarnet::Ldif;
    qint32 m_trouvés = 0;
    qint32 m_sansMél = 0;
    std::optional<Carnet> m_carnet;
    Carnet* m_carnetCourant = nullptr;
    // While counting: the sink counts card names and writes nothing.
    bool m_inventaire = false;
    QHash<QString, qint32> m_cartesRestantes;
    std::vector<TParent> m_listeSansMel;
    // While reading rows with one contact per parent: each book's contacts, the row's
    // book, and where each contact without e-mail went, in the order met.
    std::vector<Regroupement>* m_groupes = nullptr;
    qsizetype m_livre = 0;
    std::vector<std::pair<qsizetype, qsizetype>> m_ordreSansMel;
    qint32 m_regroupés = 0;
    // Looked at once per run: the folders do not move under a run.
    bool m_outDirVerifie = false;
    bool m_vcardsPret = false;
};

// How many threads a run may use to write LDIF books: 0, the default, for as many as the
// machine has. For tests and measurements.
void DefinirFilsMaximum(int nombre);

// One run with the given values.
BilanRun LancerConversion(const ParametresRun& parametres, EtatRun& etat, HoteRun& hote,
                          const Horloge& horloge = HeureLocale);

} // namespace onde
