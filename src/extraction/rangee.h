#pragma once

#include "platform/lignes.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace onde {

// The fields of one data line. The fields are views into a text the row owns.
class Rangee {
public:
    Rangee() = default;
    Rangee(const Rangee&) = delete;
    Rangee& operator=(const Rangee&) = delete;
    Rangee(Rangee&&) = default;
    Rangee& operator=(Rangee&&) = default;

    qsizetype size() const { return qsizetype(m_champs.size()); }
    bool empty() const { return m_champs.empty(); }
    // No bounds check.
    QStringView operator[](qsizetype i) const { return m_champs[size_t(i)]; }
    // Raises ErreurIndex when the row has no field `i`.
    QStringView at(qsizetype i) const;

    // Replaces the last field (a continuation line of the not-distributed kind).
    // Does nothing on a row with no field.
    void RemplacerDernier(QString valeur);

    // Builds a row from a text it takes over and views into it.
    static Rangee Depuis(QString texte, std::vector<QStringView> champs);
    // A row of the given values (tests, tools).
    static Rangee DeValeurs(const std::vector<QString>& valeurs);

private:
    QString m_texte;
    QString m_dernier;
    std::vector<QStringView> m_champs;
};

// Every double quote removed, wherever it stands.
QString SansGuillemets(QStringView ligne);

// Turns a data line (as read) into a row: a separator between an opening and a
// closing double quote does not split; the quotes are removed. A line with an odd
// number of double quotes has every quote removed and is split at every separator.
// A line whose de-quoted text is empty is a row with no field.
// The row holds its own copy of the line.
Rangee DecouperLigne(QStringView ligne, QStringView separateur);

// The same for line `i` of `lignes`: a line without double quote is not copied, the row
// shares the loaded text. Raises ErreurIndex when there is no line `i`.
Rangee DecouperLigne(const Lignes& lignes, qsizetype i, QStringView separateur);

} // namespace onde
