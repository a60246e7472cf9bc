#pragma once

#include <QColor>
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

// Contrast ratio of two colours, from 1 (same) to 21 (black on white), as the
// accessibility guidelines measure it.
double Contraste(const QColor& a, const QColor& b);

// `voulue` when it reads well on `fond` (4.5:1 at least); otherwise the nearest colour
// of the same hue, darker on a light background, lighter on a dark one, that does.
QColor CouleurLisible(const QColor& voulue, const QColor& fond);

// The two coloured captions of the window, legible in the active style.
struct CouleursEtiquettes {
    QColor suivi;      // the book's kind
    QColor extraction; // the extraction's kind
};
CouleursEtiquettes CouleursDuStyle();

} // namespace onde
