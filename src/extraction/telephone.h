#pragma once

#include <QString>

namespace onde {

// A phone number as it is printed for a reader to dial: a French ten-digit number in
// pairs ("06 39 98 01 01" from "0639980101", "06.39.98.01.01" or "06-39-98-01-01"), a
// French number in international form the French way ("+33 6 39 98 01 01" from
// "+33639980101" or "+33 (0)6 39 98 01 01"). Anything else as it stands.
QString TelephoneEnPaires(const QString& téléphone);

} // namespace onde
