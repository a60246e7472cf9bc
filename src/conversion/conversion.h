#pragma once

#include "books/options.h"
#include "conversion/annulation.h"
#include "conversion/extraction_lue.h"
#include "conversion/parametres.h"

namespace onde {

// One conversion run, from recognition to the books published: a function of its
// parameters. It shows nothing and asks nothing of its caller: what happened, the texts
// to show included, is in the result. `avancement`, when given, is told how far the run
// is, from the thread the run works on. `annulation`, when given, may be asked from any
// thread to stop the run: it then publishes nothing, puts back the backups and the cards
// it wrote, and ends as IssueRun::Annulee. A stop asked once the books are being
// published is not heard. A run that fails undoes the same way; one that finds no contact
// touches nothing at all.
ResultatRun LancerConversion(const ParametresRun& parametres, const Avancement& avancement = {},
                             const Horloge& horloge = HeureLocale,
                             const Annulation* annulation = nullptr);

// The same on an extraction already read (LireExtraction), which the run takes: its lines
// are let go before the books are published, unless the caller keeps a copy.
ResultatRun LancerConversion(const ParametresRun& parametres, ExtractionLue extraction,
                             const Avancement& avancement = {},
                             const Horloge& horloge = HeureLocale,
                             const Annulation* annulation = nullptr);

// The contacts the vCard book of `parametres` would hold, in its order (merged when it
// merges them), as owning copies, without writing anything: for the online book. A row
// that fails stops the walk: `entiers` is then false and `cause` says why, the contacts
// met before it kept.
struct ContactsDuCarnet {
    std::vector<TParent> contacts;
    bool entiers = true;
    QString cause;
};
ContactsDuCarnet ContactsDuCarnetVCard(const ParametresRun& parametres,
                                       const ExtractionLue& extraction);

} // namespace onde
