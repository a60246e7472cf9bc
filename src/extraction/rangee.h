#pragma once

#include "platform/lignes.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace onde {

// The fields of one data line, as views into the line's text, which the row either owns
// or views in the loaded lines (which must then outlive it). Only one 32-bit start per
// field is kept, so that a pathological line (nothing but separators) costs a few bytes
// per field.
class Rangee {
public:
    Rangee() = default;
    Rangee(const Rangee&) = delete;
    Rangee& operator=(const Rangee&) = delete;
    Rangee(Rangee&&) = default;
    Rangee& operator=(Rangee&&) = default;

    qsizetype size() const { return qsizetype(m_debuts.size()); }
    bool empty() const { return m_debuts.empty(); }
    // No bounds check.
    QStringView operator[](qsizetype i) const {
        const size_t k = size_t(i);
        if (m_dernierRemplace && k + 1 == m_debuts.size())
            return m_dernier;
        const qsizetype debut = m_debuts[k];
        const qsizetype fin = k + 1 < m_debuts.size() ? m_debuts[k + 1] - m_ecart : m_longueur;
        return QStringView(m_ligne + debut, fin - debut);
    }
    // Raises ErreurIndex when the row has no field `i`.
    QStringView at(qsizetype i) const;

    // Replaces the last field (a continuation line of the not-distributed kind).
    // Does nothing on a row with no field.
    void RemplacerDernier(QString valeur);

    // A row of the given values (tests, tools).
    static Rangee DeValeurs(const std::vector<QString>& valeurs);

private:
    friend class DecoupeurRangee;

    QString m_proprietaire;            // the line's text when the row owns it
    const char16_t* m_ligne = nullptr; // the line's first character
    qsizetype m_longueur = 0;
    std::vector<qint32> m_debuts; // start of each field, relative to m_ligne
    qint32 m_ecart = 0;           // characters between a field's end and the next start
    QString m_dernier;
    bool m_dernierRemplace = false;
};

// Every double quote removed, wherever it stands.
QString SansGuillemets(QStringView ligne);

// Turns a data line (as read) into a row: a separator between an opening and a
// closing double quote does not split; the quotes are removed. A line with an odd
// number of double quotes has every quote removed and is split at every separator.
// A line whose de-quoted text is empty is a row with no field.
// The row holds its own copy of the line.
Rangee DecouperLigne(QStringView ligne, QStringView séparateur);

// The same for line `i` of `lignes`: a line without double quote is not copied, the row
// views it in the loaded lines, which must outlive the row. Raises ErreurIndex when there
// is no line `i`.
Rangee DecouperLigne(const Lignes& lignes, qsizetype i, QStringView séparateur);
// The same into `rangee`, whose memory serves again: a walk cuts every line into one row.
void DecouperLigne(const Lignes& lignes, qsizetype i, QStringView séparateur, Rangee& rangee);

// Field `i` of a line that holds no double quote, cut at a one-character separator, as
// DecouperLigne would give it, without cutting the rest of the line: for a walk that needs
// one field of each row. Empty for a line with a double quote, or another separator: such
// a line must be cut whole. Raises ErreurIndex when the line has no field `i`.
std::optional<QStringView> ChampSimple(QStringView ligne, QStringView séparateur, qsizetype i);

// Calls `f(champs)` for each data row of an extraction, in order: lines 1 to the last,
// empty ones skipped. With `avecSuites` (pupils not distributed), a line that holds no
// separator continues the row above: the row is handed once more with that line, its
// double quotes removed, as its last field (unless nothing remains of it), and that
// line is consumed; only one such line follows a row.
// Only the rows of lines [debut, fin) when given: a start on a line that holds the
// separator walks as the whole file would from there. `f` may also take the index of the
// row's line as a second argument.
template <typename F>
void PourChaqueRangee(const Lignes& lignes, QStringView séparateur, bool avecSuites, F&& f,
                      qsizetype debut = 1, qsizetype fin = -1) {
    const qsizetype n = fin < 0 ? lignes.size() : fin;
    qsizetype i = debut;
    Rangee champs;
    while (i < n) {
        const auto traiter = [&](const Rangee& champs) {
            if constexpr (std::is_invocable_v<F, const Rangee&, qsizetype>)
                f(champs, i);
            else
                f(champs);
        };
        if (!lignes[i].isEmpty()) {
            DecouperLigne(lignes, i, séparateur, champs);
            traiter(champs);
            if (avecSuites && i + 1 < lignes.size() && !lignes[i + 1].contains(séparateur)) {
                QString suite = SansGuillemets(lignes[i + 1]);
                if (!suite.isEmpty()) {
                    champs.RemplacerDernier(std::move(suite));
                    traiter(champs);
                }
                i += 2;
                continue;
            }
        }
        ++i;
    }
}

} // namespace onde
