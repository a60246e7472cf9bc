#pragma once

#include "books/options.h"
#include "platform/fichier_texte.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

namespace onde {

class Lignes;
class PuitsRun;
struct ParametresRun;
enum class TypeExtraction : int;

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

// The book name of a class value: the value made safe as a file name, then
// `extension`, with "Carnet_" in front when that name is the source file itself.
QString NomCarnetClasse(QStringView classe, const QString& extension, const QString& source);

// The distribution-list name of a class book: "liste_" + `NomSimple`, with each of
// , ; " < > turned to "_" and each run of spaces to one space, since the mail client
// drops a list whose name holds them.
QString NomListeClasse(QStringView NomSimple);

// The sorted book names of a distributed-pupils extraction (one per class value):
// the user's locale order without regard to case; a name equal to an earlier one
// without regard to case is dropped, the first spelling stays.
// Empty when `NomFic` does not exist or the kind is neither 1 nor 2.
// Raises Erreur("Un problème est survenu à la création du carnet : " + last name).
QStringList QuellesClasses(TypeExtraction type_extraction, const QString& NomFic,
                           const QString& extension, const QString& séparateur);
// The same on lines already loaded (line 0 is the header); `source` is the path used
// by FichiersIdentiques.
QStringList QuellesClasses(const Lignes& lignes, const QString& source, const QString& extension,
                           const QString& séparateur);

// Opens one book per name, in list order ("Carnet_" put in front of a name that is
// the source file). On failure the books already opened are closed.
std::vector<std::unique_ptr<TNewObject>> GestCarnets(const QStringList& listeDesCarnets,
                                                     const QString& source, const QString& outDir);

// The books of a distributed-pupils extraction with one book per class, written from the
// run's loaded lines: backups, books, each row handed to `puits` after its class's book
// is designated, then each book closed, given its distribution list when asked for, and
// re-encoded in the run's encoding. The books go to `outDir` as it stands when the branch
// starts (the current folder when it is empty).
void BrancheParClasse(const Lignes& lignes, TypeExtraction type, const ParametresRun& parametres,
                      const QString& extension, const QString& séparateur, QString outDir,
                      const Horloge& horloge, PuitsRun& puits);

} // namespace onde
