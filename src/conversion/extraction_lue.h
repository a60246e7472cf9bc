#pragma once

#include "extraction/entetes.h"
#include "platform/lignes.h"

#include <QString>
#include <exception>

namespace onde {

// An extraction read once and recognised from its first line, for every step of one action
// (the checks, the run, the class sheets): a large file is neither read nor recognised twice.
// A failure is kept, to be raised where the step that meets it would have raised it.
struct ExtractionLue {
    QString chemin;
    Lignes lignes; // empty unless recognised
    Reconnaissance reconnaissance;
    // Recognition failed: raised as it is (an empty file, a file that cannot be opened).
    std::exception_ptr echecReconnaissance;
    // Recognised, but the whole file could not be read: the run's failure.
    std::exception_ptr echecLecture;

    bool reconnue() const { return !echecReconnaissance && reconnaissance.reconnue(); }
    TypeExtraction type() const {
        return echecReconnaissance ? TypeExtraction::ExtractionInconnue : reconnaissance.type;
    }
};

// Reads and recognises the extraction at `chemin`, as TypeFichier then ChargerLignes would;
// no file there (or a folder) is an extraction not recognised. Raises nothing.
ExtractionLue LireExtraction(const QString& chemin);

// For the tests: how many times LireExtraction has read a file since the program started.
qsizetype LecturesDExtraction();

} // namespace onde
