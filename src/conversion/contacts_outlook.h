#pragma once

#include "books/outlook.h"
#include "conversion/extraction_lue.h"
#include "conversion/parametres.h"

#include <QString>
#include <QStringList>

namespace onde {

// What the file for Outlook holds once written.
struct BilanOutlook {
    qsizetype contacts = 0;
    // the contacts whose names Windows-1252 damages (AvertissementContactsOutlook)
    QStringList abimes;
};

// The contacts of the vCard book that `parametres` would make from `extraction`
// (ContactsDuCarnetVCard: the same options, the same merging, one file for every class)
// written for `cible` at `chemin`, whole or not at all. Raises Erreur with a message for the
// user when the extraction cannot be read whole (nothing is written then) or the file
// cannot be written.
BilanOutlook EcrireContactsOutlook(const ParametresRun& parametres, const ExtractionLue& extraction,
                                   CibleOutlook cible, const QString& chemin);

} // namespace onde
