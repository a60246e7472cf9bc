#pragma once

#include "books/options.h"
#include "extraction/contact.h"

namespace onde {

class EcrivainLignes;

// Appends one vCard 4.0 card (8 lines, or 12 in a complete book).
void EcrireFicheVCF(EcrivainLignes& fichier, const ContactEmprunte& contact,
                    const OptionsFiche& options);

// The street as a card gives it: without the blanks and control characters (below code 33)
// around it.
QStringView RueDeLaCarte(QStringView adresse);

} // namespace onde
