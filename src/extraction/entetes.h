#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace onde {

// Extraction kinds: the code of a known kind is the place of its header line.
enum TypeExtraction : int {
    ExtractionInconnue = -1,
    ExtractionResponsables = 0,
    ElevesRepartis = 1,
    ElevesNonRepartis = 2,
};

using TableEntetes = std::array<QString, 3>;

// The three known header lines, in the order of the codes 0, 1, 2.
const TableEntetes& EntetesConnues();

// Whole-text lookup without regard to letter case; on a hit stores `separateur`
// into `unSéparateur` and returns the index, else -1.
int CompareEntete(QStringView candidat, const TableEntetes& table, QStringView separateur,
                  QString& unSéparateur);

// Matches a first line (quotes already removed) against `table` with one separator:
// exact lookup, then with the separator appended, then case-sensitive containment.
int IndexEntete(QStringView separateur, QStringView ligne, const TableEntetes& table,
                QString& unSéparateur);

// Recognition of a first line as read (quotes not yet removed): semicolon attempt,
// then comma attempt. `unSéparateur` is written on success only.
int TypePremiereLigne(QStringView premiereLigne, QString& unSéparateur);

// Recognition of an extraction file. -1 when no file exists at `nomFichier`.
// Raises ErreurFichier when the file cannot be read, and ErreurIndex(0)
// ("Index de liste hors limites (0)") when it holds no line at all.
int TypeFichier(const QString& nomFichier, QString& unSéparateur);

} // namespace onde
