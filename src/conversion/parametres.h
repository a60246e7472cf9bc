#pragma once

#include "books/options.h"
#include "extraction/contact.h"
#include "platform/encodage.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace onde {

// What the user chose for a run, fixed when the run is asked for: the run only reads it.
// Every path is absolute (CheminAbsolu): what a run writes never depends on the process's
// current folder, which anything may change while the run works.
struct ParametresRun {
    QString source;      // the extraction
    QString destination; // the book; in per-class mode, the books' folder
    // The books' extension as the user chose it (".ldif" or ".vcf"); a single book's own
    // extension outranks it (FormatDuRun).
    QString extension = QStringLiteral(".ldif");
    // Final encoding of the books; left unset, the ANSI code page.
    Encodage encodage = Encodage::NonDefini;
    // Folder of the cards and of the per-class books, decided once by the front end: a
    // folder that exists, which the run uses as given.
    QString outDir;
    // Where the user's bare names live: the extraction's folder in the window, the working
    // folder on the command line.
    QString dossierCourant;
    bool garderSansMél = false;  // contacts without e-mail are written too
    bool copie = false;          // an existing book is first moved to a backup name
    bool parClasse = false;      // one book per class (pupils distributed in classes)
    bool listeDiffusion = false; // a distribution list at the head of each LDIF book
    bool regrouper = false;      // one contact per parent in each book
    bool listeSansMél = false;   // the contacts without e-mail gathered in the result
    OptionsFiche fiche;
    // Threads that write LDIF books side by side: 0 for as many as the machine has.
    int fils = 0;
};

// The books' extension and format as a run takes them: a single book's own extension
// (its ASCII letters lowered) when it has one, else the extension chosen. LDIF for
// ".ldif", vCard for any other.
struct FormatRun {
    QString extension;
    FormatCarnet format = FormatCarnet::Ldif;
};
FormatRun FormatDuRun(const ParametresRun& p);

// The encoding the books are written in: UTF-8 when asked for, else the ANSI code page.
inline Encodage EncodageFinal(Encodage encodage) {
    return encodage == Encodage::Utf8 ? Encodage::Utf8 : Encodage::Ansi;
}

enum class IssueRun {
    NonReconnue,         // unrecognised extraction: messages holds what to say
    EchecReconnaissance, // recognition itself failed: `erreur` says why, as the system did
    SourceDisparue,      // the source vanished after recognition: nothing to say
    AucunContact,        // messages holds the no-contact message; nothing is published
    Terminee,            // messages holds the summary, and its follow-up if any
    Echec,               // the run failed: `erreur` and its `cause`
    Annulee,             // stopped when asked: nothing published, messages says so
};

// What a run did, for the front end to show.
struct ResultatRun {
    IssueRun issue = IssueRun::NonReconnue;
    qint32 contactsTrouvés = 0;
    qint32 contactsSansMél = 0;
    // Contacts written into the contact of the same parent (one contact per parent).
    qint32 contactsRegroupés = 0;
    // Records left out, their name, first name and e-mail all empty: no contact at all.
    qint32 fichesVides = 0;
    // The information messages to show, in order; `bilan` is the place of the summary
    // among them, -1 when there is none.
    QStringList messages;
    qsizetype bilan = -1;
    // A run that found no contact: which books it left as they were, for the details of
    // its message.
    QString carnetsLaissés;
    // A failed run: the one message the user is told, and what lies under it (which
    // file, what the system said).
    QString erreur;
    QString cause;
    // The books' extension the run took, also after a failure.
    QString extension;
    // The books published, in order, and the folder of the cards when cards were written.
    QStringList carnets;
    QString dossierCartes;
    // The contacts without e-mail, in the order met (merged as the books hold them), when
    // the parameters asked for them.
    std::vector<TParent> sansMél;
};

// How far the run is: `lignes` of the extraction's `total` data lines handled. Told now
// and then, from the thread the run works on.
using Avancement = std::function<void(qsizetype lignes, qsizetype total)>;

} // namespace onde
