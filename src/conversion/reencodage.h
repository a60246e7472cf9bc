#pragma once

#include "platform/encodage.h"

#include <QString>

namespace onde {

// Rewrites the file in `Encodage` (no BOM; CR LF after every line, the last one
// included) through a temporary file and a rename. Does nothing when the file does
// not exist. Raises Erreur("Erreur lors du traitement du fichier " + NomFic).
void doEncodage(const QString& NomFic, Encodage Encodage);

} // namespace onde
