#pragma once

#include "conversion/extraction_lue.h"
#include "conversion/parametres.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace onde {

// What is wrong with a run's parameters, found before anything is written. The core finds
// it; each front end words it in its own terms (the command line names its options, the
// window its boxes).
enum class ProblemeUsage {
    DestinationVide,
    OptionsExclusives,     // one contact per parent, and contacts named after a child
    DestinationDossier,    // a single book named as a folder
    DestinationPasDossier, // the per-class books' folder names a file
    ListeHorsLdif,         // a distribution list heads LDIF books only
    ExtractionIntrouvable,
    ExtractionDossier,
    CarnetEgalExtraction, // the book would replace the extraction
    FormatLdifContraire,  // LDIF named, but the book's extension makes a vCard book
    FormatVcfContraire,   // vCard named, but the book's extension makes an LDIF book
};

// A problem and the path it concerns, as the parameters hold it: the extraction for the
// extraction's problems, the destination for the others but the options'.
struct Probleme {
    ProblemeUsage nature;
    QString chemin;
    bool operator==(const Probleme&) const = default;
};

// The usage errors of a run's parameters: options that exclude each other, a destination
// of the wrong kind, a missing extraction, a book over the extraction (MemeFichier). Empty
// when the run may go.
std::optional<Probleme> VerifierParametres(const ParametresRun& p);

// A single book's own extension chooses its format (FormatDuRun): when the user also named
// the format (`p.extension`), whether the two disagree. The per-class books' folder chooses
// nothing; a folder named as the book is left to VerifierParametres.
std::optional<Probleme> VerifierFormatNomme(const ParametresRun& p);

// Options that exclude each other: a contact named after a child is not one parent's.
bool OptionsIncompatibles(const ParametresRun& p);

// The class sheets are made from distributed pupils only: what the user is told otherwise,
// or nothing when the extraction is one.
std::optional<QString> VerifierFiches(const ParametresRun& p);
// The same on the extraction already read.
std::optional<QString> VerifierFiches(const ParametresRun& p, const ExtractionLue& extraction);

// The folder the books go to: the single book's folder, or the per-class books' folder.
QString DossierDesCarnets(const ParametresRun& p);

// The books the run will write, as paths: the single book, or one per class of the
// extraction. Empty when the extraction cannot be read or recognised.
QStringList CarnetsPrevus(const ParametresRun& p);
// The same on the extraction already read.
QStringList CarnetsPrevus(const ParametresRun& p, const ExtractionLue& extraction);

// Would a file written beside the books (the list of contacts without e-mail, the class
// sheets) at `chemin` replace the extraction or one of `carnets`, or is it a folder?
// Compared as the platform compares file names, "..", "./" and links resolved.
bool AnnexeInterdite(const QString& chemin, const ParametresRun& p, const QStringList& carnets);

} // namespace onde
