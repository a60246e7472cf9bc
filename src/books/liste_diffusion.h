#pragma once

#include <QString>

namespace onde {

// Puts a distribution list (groupOfNames) of every entry with an e-mail at the head
// of a closed LDIF book, rewriting it in UTF-8 with BOM and CR LF through a temporary
// file and a rename. A book without member is left byte for byte.
// Raises ErreurFichier when the book cannot be read or rewritten.
void EcrireListeDiffusion(const QString& nomFichier, const QString& nomListe);

} // namespace onde
