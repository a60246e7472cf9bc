#pragma once

#include "books/options.h"
#include "conversion/hote.h"
#include "conversion/parametres.h"
#include "extraction/contact.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QString>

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
};

// The messages a run shows, for the hosts that sort them (the command line).
QString MessageExtractionNonReconnue();
QString MessageAucunContact();
QString MessageMelsInfructueux();
// "Traitement terminé.\n\n" and the counts.
QString MessageBilan(qint32 trouvés, qint32 sansMél, bool garderSansMél);
// The one message of a failed run.
QString MessageEchecRun(const QString& source);

// The caption the run button shows while a run is under way.
inline constexpr char16_t LegendeTraitementEnCours[] = u"Traitement en cours...";

// One conversion run, from recognition to the summary. The window's run button and
// the command line both drive it.
class Conversion : public PuitsContacts {
public:
    Conversion(ParametresRun& parametres, HoteRun& hote, Horloge horloge = HeureLocale);

    // Raises Erreur("Erreur à l'encodage du fichier " + source) for any failure of the
    // guarded steps; a failure of recognition itself goes up unchanged.
    // In per-class mode the destination names a folder, so it does not set `extension`.
    BilanRun Executer();

    // The contact sink: counts, filters, writes the entry (and the card of a vCard run).
    void EnregistrerContact(const TParent& contact, FichierTexte& carnet) override;

    // What the per-class branch uses of the run.
    ParametresRun& parametres() { return m_p; }
    const Lignes& lignes() const { return m_lignes; }
    int type() const { return m_type; }
    const Horloge& horloge() const { return m_horloge; }

private:
    void CarnetUnique(bool avecSuites);
    QString DossierVCards();

    ParametresRun& m_p;
    HoteRun& m_hote;
    Horloge m_horloge;
    Lignes m_lignes;
    int m_type = -1;
    qint32 m_trouvés = 0;
    qint32 m_sansMél = 0;
    FichierTexte m_carnet;
    // Looked at once per run: the folders do not move under a run.
    bool m_outDirVerifie = false;
    bool m_vcardsPret = false;
};

// Convenience: one run with the given values.
BilanRun LancerConversion(ParametresRun& parametres, HoteRun& hote,
                          const Horloge& horloge = HeureLocale);

} // namespace onde
