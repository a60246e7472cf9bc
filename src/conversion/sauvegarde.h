#pragma once

#include "books/options.h"

#include <QString>

namespace onde {

// "_" + YYYYMMDD + "_" + HHMMSS, from the local clock.
QString Horodatage(const Horloge& horloge = HeureLocale);

// When `copie` is set and the file `nom` exists, moves it to
// nom + "_" + Horodatage() + ".bak" (or the same with "_2", "_3"… before ".bak" when
// that name is taken). Returns the backup's path, or the empty text when nothing was
// to be done. Raises ErreurFichier when the move fails: the book is then untouched.
QString SauvegarderCarnet(const QString& nom, bool copie, const Horloge& horloge = HeureLocale);

} // namespace onde
