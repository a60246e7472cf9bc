#pragma once
// The LDIF writing's own parts, for its .cpp files and its tests only.

#include <QStringView>

namespace onde {

class EcrivainLignes;

// Writes the text and CR LF; a failed write raises ErreurFichier.
void EcrireLigne(EcrivainLignes& carnet, QStringView texte);

} // namespace onde
