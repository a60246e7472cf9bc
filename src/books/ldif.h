#pragma once

#include "books/options.h"
#include "extraction/contact.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace onde {

class EcrivainLignes;
struct TextesMembre;

// Local date and time as days (with fraction) since 30 December 1899 00:00.
double JoursDepuis1899(const QDateTime& momentLocal);

// (moment − 426.15) × 86400, rounded half to even, as decimal text.
QString HorodatageLDIF(double moment);

// Appends one LDIF person entry (and its closing empty line) to the book.
void EcrireFicheLDIF(EcrivainLignes& carnet, const ContactEmprunte& contact,
                     const OptionsFiche& options, const Horloge& horloge = HeureLocale);

// The member line that the entry EcrireFicheLDIF writes for `contact` gives its book's
// distribution list (AjouterMembre's rule), appended to `membres`; false when it gives
// none.
bool AjouterMembreLDIF(const ContactEmprunte& contact, EcrivainLignes& membres,
                       TextesMembre& textes);

} // namespace onde
