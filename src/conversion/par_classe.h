#pragma once

#include "platform/fichier_texte.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

namespace onde {

class Conversion;
class Lignes;

// One open per-class book; owns and closes its file.
class TNewObject {
public:
    // Opens the book `AName` in the book folder `outDir` (empty: the current folder).
    // Raises Erreur("Erreur à la création du carnet") when the file cannot be created.
    TNewObject(const QString& AName, const QString& outDir);
    // Closes the file without raising; the branch calls Fichier.fermer() itself when a
    // failed close must fail the run.
    ~TNewObject() = default;
    TNewObject(const TNewObject&) = delete;
    TNewObject& operator=(const TNewObject&) = delete;

    FichierTexte Fichier;
    QString FName;     // the name the book was opened under
    QString NomSimple; // the name given at creation, cut before its first "."
};

// Is the book name `unCarnet` the source file itself? True when it has no folder part
// and equals the source's file-name part exactly, or when it equals the whole source
// path once both are upper-cased by the user's locale.
bool FichiersIdentiques(const QString& unCarnet, const QString& source);

// The book name of a class value: the value made safe as a file name, then
// `extension`, with "Carnet_" in front when that name is the source file itself.
QString NomCarnetClasse(QStringView classe, const QString& extension, const QString& source);

// The distribution-list name of a class book: "liste_" + `NomSimple`, with each of
// , ; " < > turned to "_" and each run of spaces to one space, since the mail client
// drops a list whose name holds them.
QString NomListeClasse(QStringView NomSimple);

// Where a book named `nom` is opened: `outDir` + "/" + `nom`, or `nom` alone when
// `outDir` is empty.
QString CheminCarnet(const QString& outDir, const QString& nom);

// The sorted book names of a distributed-pupils extraction (one per class value):
// the user's locale order without regard to case; a name equal to an earlier one
// without regard to case is dropped, the first spelling stays.
// Empty when `NomFic` does not exist or the kind is neither 1 nor 2.
// Raises Erreur("Un problème est survenu à la création du carnet : " + last name).
QStringList QuellesClasses(int type_extraction, const QString& NomFic, const QString& extension,
                           const QString& séparateur);
// The same on lines already loaded (line 0 is the header); `source` is the path used
// by FichiersIdentiques.
QStringList QuellesClasses(const Lignes& lignes, const QString& source, const QString& extension,
                           const QString& séparateur);

// Opens one book per name, in list order ("Carnet_" put in front of a name that is
// the source file). On failure the books already opened are closed.
std::vector<std::unique_ptr<TNewObject>> GestCarnets(const QStringList& listeDesCarnets,
                                                     const QString& source, const QString& outDir);

// Step 7 of a run for a distributed-pupils extraction with one book per class:
// backups, books, rows to the book of their class, then each book closed, given its
// distribution list when asked for, and re-encoded in the run's encoding.
void BrancheParClasse(Conversion& run);

} // namespace onde
