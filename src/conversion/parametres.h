#pragma once

#include "books/options.h"
#include "platform/encodage.h"

#include <QString>

namespace onde {

// The window values a run reads. `extension`, `séparateur` and `outDir` are written
// by the run and the caller keeps the new values.
struct ParametresRun {
    QString source;      // FSource
    QString destination; // FSortie: the book, or the folder in per-class mode
    QString extension;   // ".ldif" or ".vcf"
    Encodage encodage = Encodage::NonDefini;
    QString séparateur;
    QString outDir;
    bool contact_sans_mél = false;      // keep contacts without e-mail
    bool copie = false;                 // chkCopie: backup of an existing book
    bool carnet_par_classe = false;     // Chk_carnet_par_classe
    bool liste_diffusion = false;       // Chk_ListeDiff
    OptionsFiche fiche;                 // chkPatronymeEnfant and Type_Carnet
};

} // namespace onde
