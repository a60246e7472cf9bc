#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace onde {

class Lignes;

// Extraction kinds: the code of a known kind is the place of its header line.
enum class TypeExtraction : int {
    ExtractionInconnue = -1,
    ExtractionResponsables = 0,
    ElevesRepartis = 1,
    ElevesNonRepartis = 2,
};

using TableEntetes = std::array<QString, 3>;

// The three known header lines, in the order of the codes 0, 1, 2.
const TableEntetes& EntetesConnues();

// What recognition found: the kind, and the separator of a recognised extraction
// (empty when the kind is ExtractionInconnue).
struct Reconnaissance {
    TypeExtraction type = TypeExtraction::ExtractionInconnue;
    QString séparateur;
    bool reconnue() const { return type != TypeExtraction::ExtractionInconnue; }
};

// Whole-text lookup without regard to letter case: the index of the equal header.
std::optional<int> CompareEntete(QStringView candidat, const TableEntetes& table);

// Matches a first line (quotes already removed) against `table` with one separator:
// exact lookup, then with the separator appended, then case-sensitive containment.
std::optional<int> IndexEntete(QStringView séparateur, QStringView ligne,
                               const TableEntetes& table);

// Recognition of a first line as read (quotes not yet removed): semicolon attempt,
// then comma attempt.
Reconnaissance TypePremiereLigne(QStringView premiereLigne);

// Recognition of an extraction file; ExtractionInconnue when no file exists at
// `nomFichier`. A file without byte-order mark whose first line is no known header in the
// ANSI code page, but one in UTF-8, is recognised as UTF-8 when all its bytes are valid
// UTF-8. Raises ErreurFichier when the file cannot be read, and ErreurIndex(0)
// ("Index de liste hors limites (0)") when it holds no line at all.
Reconnaissance TypeFichier(const QString& nomFichier);

// The lines of an extraction file, in the encoding TypeFichier recognised it in (see
// ChargerLignes otherwise). Raises ErreurFichier when the file cannot be read.
Lignes ChargerExtraction(const QString& chemin);

} // namespace onde
