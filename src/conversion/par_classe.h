#pragma once

#include "platform/fichier_texte.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace onde {

class Conversion;

// One open per-class book; owns and closes its file.
class TNewObject {
public:
    // Opens the book `AName` in the book folder `outDir` (empty: the current folder).
    // Raises Erreur("Erreur à la création du carnet") when the file cannot be created.
    TNewObject(const QString& AName, const QString& outDir);
    ~TNewObject() = default;

    FichierTexte Fichier;
    QString FName;
    QString NomSimple;
};

// Is the book name `unCarnet` the source file itself?
bool FichiersIdentiques(const QString& unCarnet, const QString& source);

// The sorted book names of a distributed-pupils extraction (one per class value).
// Empty when `NomFic` does not exist or the kind is neither 1 nor 2.
// Raises Erreur("Un problème est survenu à la création du carnet : " + last name).
QStringList QuellesClasses(int type_extraction, const QString& NomFic, const QString& extension,
                           const QString& séparateur);

// Opens one book per name, in list order.
std::vector<std::unique_ptr<TNewObject>> GestCarnets(const QStringList& listeDesCarnets,
                                                     const QString& source,
                                                     const QString& outDir);

// Step 7 of a run for a distributed-pupils extraction with one book per class.
void BrancheParClasse(Conversion& run);

} // namespace onde
