#pragma once
// What the tests of the run share beyond the common support.

#include "disques.h"
#include "fichiers.h"
#include "octets_gtest.h"
#include "run.h"

namespace onde::essai {

// A fixture of tests/data/conversion.
inline QString DonneeConversion(const QString& nom) {
    return Donnee(QStringLiteral("conversion/") + nom);
}

} // namespace onde::essai
