#pragma once

#include <QString>
#include <QStringList>

namespace onde {

// The names of every available style: the system style first, then the carried ones.
QStringList NomsDesStyles();

// The name of the active style, as NomsDesStyles spells it.
QString StyleActif();

// Makes the style called `nom` (letter case ignored) the style of the whole
// application. When no style has that name, the active style stays, the error box
// "Style '%s' non trouvé" is shown and the result is false.
bool AppliquerStyle(const QString& nom);

} // namespace onde
