#pragma once

#include "books/options.h"
#include "platform/encodage.h"

#include <QString>

namespace onde {

// What the user chose for a run; the run only reads it.
struct ParametresRun {
    QString source;      // the extraction
    QString destination; // the book; in per-class mode, the books' folder
    // Final encoding of the books; left unset, the ANSI code page.
    Encodage encodage = Encodage::NonDefini;
    bool garderSansMél = false;  // contacts without e-mail are written too
    bool copie = false;          // an existing book is first moved to a backup name
    bool parClasse = false;      // one book per class (pupils distributed in classes)
    bool listeDiffusion = false; // a distribution list at the head of each book
    bool regrouper = false;      // one contact per parent in each book
    bool listeSansMel = false;   // the contacts without e-mail gathered for the summary
    OptionsFiche fiche;
};

// The encoding the books are written in: UTF-8 when asked for, else the ANSI code page.
inline Encodage EncodageFinal(Encodage encodage) {
    return encodage == Encodage::Utf8 ? Encodage::Utf8 : Encodage::Ansi;
}

// The three values a run reads and writes back; the caller keeps what the run leaves
// in them, also after a failed run.
struct EtatRun {
    QString extension;  // ".ldif" or ".vcf"; a single book's destination may change it
    QString séparateur; // set by the recognition at the start of the run
    QString outDir;     // folder of the cards and of the per-class books; a run that writes
                        // a contact sets it to the current folder when it names no folder
};

} // namespace onde
