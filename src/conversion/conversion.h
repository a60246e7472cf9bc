#pragma once

#include "books/options.h"
#include "conversion/hote.h"
#include "conversion/parametres.h"
#include "extraction/contact.h"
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

// One conversion run, from recognition to the summary. The window's run button and
// the command line both drive it.
class Conversion : public PuitsContacts {
public:
    Conversion(ParametresRun& parametres, HoteRun& hote, Horloge horloge = HeureLocale);

    // Raises Erreur("Erreur à l'encodage du fichier " + source) for any failure of the
    // guarded steps; a failure of recognition itself goes up unchanged.
    BilanRun Executer();

    // The contact sink: counts, filters, writes the entry (and the card of a vCard run).
    void EnregistrerContact(const TParent& contact, FichierTexte& carnet) override;

    // What the per-class branch uses of the run.
    ParametresRun& parametres() { return m_p; }
    const Lignes& lignes() const { return m_lignes; }
    int type() const { return m_type; }
    const Horloge& horloge() const { return m_horloge; }

private:
    ParametresRun& m_p;
    HoteRun& m_hote;
    Horloge m_horloge;
    Lignes m_lignes;
    int m_type = -1;
    qint32 m_trouvés = 0;
    qint32 m_sansMél = 0;
};

// Convenience: one run with the given values.
BilanRun LancerConversion(ParametresRun& parametres, HoteRun& hote,
                          const Horloge& horloge = HeureLocale);

} // namespace onde
